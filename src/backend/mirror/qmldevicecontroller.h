// How the user interface drives one phone: input, buttons, swipes, text
// (through the session or the companion input method), clipboard, pushes and
// installs, screenshots and unlock-pattern profiles. Input goes to the phone's
// grid session, which repeats it on the group when the phone is the host.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVariant>

namespace qsc {
class IDevice;
}

class QmlDeviceController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool broadcastMouseEvent READ broadcastMouseEvent WRITE setBroadcastMouseEvent NOTIFY broadcastChanged)
    Q_PROPERTY(bool broadcastKeyEvent READ broadcastKeyEvent WRITE setBroadcastKeyEvent NOTIFY broadcastChanged)
    Q_PROPERTY(QVariantList passwordProfiles READ passwordProfiles NOTIFY passwordProfilesChanged)
    Q_PROPERTY(QString defaultPasswordProfileId READ defaultPasswordProfileId NOTIFY passwordProfilesChanged)
    Q_PROPERTY(QString defaultPasswordProfileName READ defaultPasswordProfileName NOTIFY passwordProfilesChanged)
    Q_PROPERTY(bool passwordBusy READ passwordBusy NOTIFY passwordBusyChanged)

public:
    enum KeyEventType {
        KeyPress = 0,
        KeyRelease = 1,
        MouseButtonPress = 2,
        MouseButtonRelease = 3,
        MouseButtonDblClick = 4,
        MouseMove = 5,
    };
    Q_ENUM(KeyEventType)

    static constexpr char kPwSettingsGroup[] = "passwordProfiles";
    // A phone's own screen capture that takes longer is given up.
    static constexpr int kAdbScreenshotMs = 8000;

    QmlDeviceController(const QString &serial, QObject *parent = nullptr);

    bool broadcastMouseEvent() const { return m_broadcastMouseEvent; }
    void setBroadcastMouseEvent(bool on);
    bool broadcastKeyEvent() const { return m_broadcastKeyEvent; }
    void setBroadcastKeyEvent(bool on);
    QVariantList passwordProfiles() const;
    QString defaultPasswordProfileId() const;
    QString defaultPasswordProfileName() const;
    bool passwordBusy() const { return m_passwordBusy; }

    Q_INVOKABLE void keyEvent(const QSize &size, int type, int key, int modifiers, const QString &text, bool autorep,
                              int count);
    Q_INVOKABLE void mouseEvent(const QSize &size, int type, const QPointF &point, int button, int buttons,
                                int modifiers);
    Q_INVOKABLE void wheelEvent(const QSize &size, const QPointF &point, const QPointF &globalPoint,
                                const QPoint &pixelDelta, const QPoint &angleDelta, int buttons, int modifiers,
                                bool inverted);
    Q_INVOKABLE void sendKey(int key);
    Q_INVOKABLE void home();
    Q_INVOKABLE void back();
    Q_INVOKABLE void appSwitch();
    Q_INVOKABLE void volumeUp();
    Q_INVOKABLE void volumeDown();
    Q_INVOKABLE void expandNotificationPanel();
    Q_INVOKABLE void cut();
    Q_INVOKABLE void copy();
    Q_INVOKABLE void powerOn();
    Q_INVOKABLE void powerOff();
    Q_INVOKABLE void screenSwitch(bool on);
    Q_INVOKABLE void setDeviceClipboard();
    Q_INVOKABLE void clipboardPasteText(const QString &text);
    Q_INVOKABLE void postAdbTextInput(const QString &text);
    Q_INVOKABLE void postAdbTextInputWithoutBroadcast(const QString &text);
    Q_INVOKABLE void clipboardPasteTextWithoutBroadcast(const QString &text);
    Q_INVOKABLE void postAdbEditorCode(int code);
    Q_INVOKABLE void upDrag(const QSize &size);
    Q_INVOKABLE void downDrag(const QSize &size);
    Q_INVOKABLE void leftDrag(const QSize &size);
    Q_INVOKABLE void rightDrag(const QSize &size);
    Q_INVOKABLE void pushFiles(const QStringList &files);
    Q_INVOKABLE void screenshot();
    Q_INVOKABLE QVariantList passwordPoints(const QString &id) const;
    Q_INVOKABLE QVariantMap savePasswordProfile(const QString &id, const QString &name, const QVariantList &points);
    Q_INVOKABLE bool recordPasswordPoint(const QPointF &point);
    Q_INVOKABLE QVariantMap passwordKeyboardSettings() const;
    Q_INVOKABLE bool setPasswordKeyboardSettings(const QVariantMap &settings);
    Q_INVOKABLE void savePasswordKeyboardSettings(const QVariantMap &settings);
    Q_INVOKABLE bool setDefaultPasswordProfile(const QString &id);
    Q_INVOKABLE bool removePasswordProfile(const QString &id);
    Q_INVOKABLE bool executePassword();

    QPointer<qsc::IDevice> device() const;
    QSize frameSizeOf() const;
    QString serial() const { return m_serial; }

    // "<serial>_yyyyMMdd_hhmmss_zzz" with ':' and '.' made '_'.
    static QString screenshotBaseName(const QString &serial, const QDateTime &when);
    // ".jpg" for a JPEG quality of 1..99 from an adb capture, else ".png".
    static QString screenshotSuffix(bool adbCapture, int quality);

signals:
    void broadcastChanged();
    void passwordProfilesChanged();
    void passwordBusyChanged();
    void signalScreenshotCopiedToClipboard();
    void signalPushFileProgress(const QString &serial, bool success, int progress, bool isFinal);
    // The installs of a drop ended; `msg` has each failed file with the phone's words.
    void signalInstallApkFinished(bool success, const QString &msg);
    // A drop on the tile ended: whether every file arrived (and every APK
    // installed), and the failed files with the phone's words, one a line.
    void signalDropFinished(bool success, bool hadApk, const QString &message);
    // The first argument names the phone, as the replay reports it.
    void passwordOperationFinished(const QString &serial, bool success, const QString &message);
    // Each tap recordPasswordPoint sent: performed, or lost with its session.
    void passwordPointFinished(bool success);

private:
    // Runs a call on the phone's session when it has one.
    template <typename Call> void withSession(Call &&call);
    void injectSwipe(const QSize &size, const QPointF &from, const QPointF &to);
    void tap(qsc::IDevice *device, const QSize &frame, const QPointF &fraction);
    void companionBroadcast(const QString &tag, const QStringList &extra);
    QSize showSizeFor(const QSize &given) const;
    void saveScreenshot(const QImage &image, const QString &path, bool adbCapture, int quality);
    QVariantList storedProfiles() const;

    const QString m_serial;
    bool m_broadcastMouseEvent = false;
    bool m_broadcastKeyEvent = false;
    bool m_passwordBusy = false;
};
