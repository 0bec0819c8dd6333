// One mirroring session as its clients see it: start and end, observers,
// control operations forwarded to the phone, and the session's signals.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

#include "streamtotals.h"

#include <memory>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace qsc {

class DeviceObserver;
class Recorder;
struct DeviceParams;

class IDevice : public QObject
{
    Q_OBJECT

public:
    explicit IDevice(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    virtual void setUserData(void *data) = 0;
    virtual void *getUserData() = 0;
    virtual void registerDeviceObserver(DeviceObserver *observer) = 0;
    virtual void deRegisterDeviceObserver(DeviceObserver *observer) = 0;
    virtual bool connectDevice() = 0;
    virtual void disconnectDevice() = 0;

    virtual void mouseEvent(const QMouseEvent *from, const QSize &frameSize, const QSize &showSize) = 0;
    virtual void wheelEvent(const QWheelEvent *from, const QSize &frameSize, const QSize &showSize) = 0;
    virtual void keyEvent(const QKeyEvent *from, const QSize &frameSize, const QSize &showSize) = 0;
    virtual void postGoBack() = 0;
    virtual void postGoHome() = 0;
    virtual void postGoMenu() = 0;
    virtual void postAppSwitch() = 0;
    virtual void postPower() = 0;
    virtual void postVolumeUp() = 0;
    virtual void postVolumeDown() = 0;
    virtual void postCopy() = 0;
    virtual void postCut() = 0;
    virtual void setDisplayPower(bool on) = 0;
    virtual void expandNotificationPanel() = 0;
    virtual void expandSettingsPanel() = 0;
    virtual void collapsePanel() = 0;
    virtual void rotateDevice() = 0;
    virtual void startApp(const QString &package) = 0;
    virtual void resizeDisplay(const QSize &size) = 0;
    virtual void postBackOrScreenOn(bool down) = 0;
    virtual void postTextInput(const QString &text) = 0;
    virtual void requestDeviceClipboard() = 0;
    virtual void requestAppList(unsigned int requestId) = 0;
    virtual void requestAppIcon(unsigned int requestId, const QString &package) = 0;
    virtual void setDeviceClipboard(bool pause = true) = 0;
    virtual void clipboardPaste() = 0;
    virtual void pushFileRequest(const QString &file, const QString &devicePath = QString()) = 0;
    virtual void installApkRequest(const QString &apkFile) = 0;
    virtual void screenshot() = 0;
    virtual void showTouch(bool show) = 0;
    virtual void setCameraTorch(bool on) = 0;
    virtual void cameraZoomIn() = 0;
    virtual void cameraZoomOut() = 0;

    virtual bool isReversePort(quint16 port) = 0;
    virtual const QString &getSerial() = 0;
    virtual bool isCameraMode() const = 0;
    virtual bool isFlexDisplay() const = 0;
    virtual void updateScript(const QString &script) = 0;
    virtual bool isCurrentCustomKeymap() = 0;
    // The video stream's totals; its latencies are handed out once.
    virtual StreamTotals takeStreamTotals() = 0;
    // The video's packets also go to `recorder` from the next frame on (null: no longer).
    // The sound reaches it as well when the session carries sound.
    virtual void setRecorder(std::shared_ptr<Recorder> recorder) { Q_UNUSED(recorder) }
    // The phone's sound comes with this session's pictures.
    virtual bool carriesAudio() const { return false; }

signals:
    void deviceConnected(bool success, const QString &serial, const QString &deviceName, const QSize &size);
    void deviceDisconnected(QString serial);
    void signalAppListItem(unsigned int requestId, QByteArray payload);
    void signalAppListFinished(unsigned int requestId, int count, int errorCode);
    void signalAppIcon(unsigned int requestId, QString package, QByteArray png);
    void fileTransferFinished(bool success, bool isApk);
};

} // namespace qsc
