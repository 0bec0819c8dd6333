// The only writer of a session's control connection: control messages are
// posted to this object's event queue and written in order. Input events take
// the immediate path so touches do not wait for the event loop.
// Lives on the session's thread (the user-interface thread).
#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <functional>

class QAbstractSocket;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace qsc {

class ControlMsg;
class DeviceMsg;
class InputConvertBase;
class Receiver;

class Controller : public QObject
{
    Q_OBJECT

public:
    // Writes to the control socket; returns the bytes written, 0 without a socket.
    using SendFunction = std::function<qint64(const QByteArray &)>;

    Controller(SendFunction send, const QString &gameScript, QObject *parent = nullptr);

    // Writes `bytes` to the kernel now, not at the next turn of the event loop:
    // a touch copied to many phones would otherwise wait behind every other
    // event. What the kernel cannot take yet stays queued in order in the
    // socket. Returns the bytes written or queued, -1 on an error.
    static qint64 writeNow(QAbstractSocket *socket, const QByteArray &bytes);

    void updateScript(const QString &gameScript);
    bool isCurrentCustomKeymap();

    void postControlMsg(ControlMsg *msg);
    void postControlMsgNow(ControlMsg *msg);
    bool sendControl(const QByteArray &buffer);

    void postGoHome();
    void postGoBack();
    void postGoMenu();
    void postAppSwitch();
    void postPower();
    void postVolumeUp();
    void postVolumeDown();
    void copy();
    void cut();
    void expandNotificationPanel();
    void setDisplayPower(bool on);
    void startApp(const QString &name);
    void scanFile(const QString &path);
    void postTextInput(const QString &text);
    void setDeviceClipboard(bool paste = true);
    void requestAppList(quint32 requestId);
    void requestAppIcon(quint32 requestId, const QString &packageName);
    void postKeyCodeClick(quint32 keycode);

    void mouseEvent(const QMouseEvent *from, const QSize &frameSize, const QSize &showSize);
    void wheelEvent(const QWheelEvent *from, const QSize &frameSize, const QSize &showSize);
    void keyEvent(const QKeyEvent *from, const QSize &frameSize, const QSize &showSize);

    void recvDeviceMsg(DeviceMsg *msg);

    // Parses and dispatches every complete device message waiting on the
    // control socket, leaving a partial one for the next call. An unsupported
    // message disconnects the socket; returns false then.
    bool readDeviceMessages(QAbstractSocket *socket);

signals:
    void grabCursor(bool grab);
    void appListItem(quint32 requestId, const QByteArray &payload);
    void appListFinished(quint32 requestId, int count, int errorCode);
    void appIcon(quint32 requestId, const QString &packageName, const QByteArray &pngData);

protected:
    bool event(QEvent *event) override;

private:
    SendFunction m_send;
    QPointer<Receiver> m_receiver;
    QPointer<InputConvertBase> m_inputConvert;
    bool m_flushing = false;
    int m_posted = 0; // control messages in the event queue, not yet written
};

} // namespace qsc
