// One mirrored stream of one phone: server launch, demuxer thread, decoder,
// controller and file handler, with observers receiving frames, audio and
// every operation done on it. Reports "connected" once and its end once.
// Lives on the user-interface thread; the demuxer runs on its own.
#pragma once

#include "audioassembler.h"
#include "session/deviceparams.h"
#include "session/idevice.h"

#include <QElapsedTimer>
#include <QPointer>
#include <set>

struct AVFrame;
struct AVPacket;

namespace qsc {

class Controller;
class Decoder;
class Demuxer;
class FileHandler;
class Server;

class Device : public IDevice
{
    Q_OBJECT

public:
    explicit Device(DeviceParams params, QObject *parent = nullptr);
    ~Device() override;

    void setUserData(void *data) override { m_userData = data; }
    void *getUserData() override { return m_userData; }
    void registerDeviceObserver(DeviceObserver *observer) override;
    void deRegisterDeviceObserver(DeviceObserver *observer) override;
    bool connectDevice() override;
    void disconnectDevice() override;

    void mouseEvent(const QMouseEvent *from, const QSize &frameSize, const QSize &showSize) override;
    void wheelEvent(const QWheelEvent *from, const QSize &frameSize, const QSize &showSize) override;
    void keyEvent(const QKeyEvent *from, const QSize &frameSize, const QSize &showSize) override;
    void postGoBack() override;
    void postGoHome() override;
    void postGoMenu() override;
    void postAppSwitch() override;
    void postPower() override;
    void postVolumeUp() override;
    void postVolumeDown() override;
    void postCopy() override;
    void postCut() override;
    void setDisplayPower(bool on) override;
    void expandNotificationPanel() override;
    void expandSettingsPanel() override {}
    void collapsePanel() override {}
    void rotateDevice() override {}
    void startApp(const QString &package) override;
    void resizeDisplay(const QSize &) override {}
    void postBackOrScreenOn(bool) override {}
    void postTextInput(const QString &text) override;
    void requestDeviceClipboard() override {}
    void requestAppList(unsigned int requestId) override;
    void requestAppIcon(unsigned int requestId, const QString &package) override;
    void setDeviceClipboard(bool pause = true) override;
    void clipboardPaste() override {}
    void pushFileRequest(const QString &file, const QString &devicePath = QString()) override;
    void installApkRequest(const QString &apkFile) override;
    void screenshot() override;
    void showTouch(bool show) override;
    void setCameraTorch(bool) override {}
    void cameraZoomIn() override {}
    void cameraZoomOut() override {}

    bool isReversePort(quint16 port) override;
    const QString &getSerial() override { return m_params.serial; }
    bool isCameraMode() const override { return m_params.videoSource == 1; }
    bool isFlexDisplay() const override { return m_params.flexDisplay; }
    void updateScript(const QString &script) override;
    bool isCurrentCustomKeymap() override;

    const DeviceParams &params() const { return m_params; }
    // The key of this session: the session key when set, else the serial.
    QString key() const;
    // "<serial>_yyyyMMdd_hhmmss_zzz" with ':' and '.' made '_', for saved files.
    StreamTotals takeStreamTotals() override;
    void setRecorder(std::shared_ptr<Recorder> recorder) override;
    bool carriesAudio() const override { return m_audioSocket != nullptr; }

    static QString timestampedName(const QString &serial, const QDateTime &when);

private:
    void startServer();
    void onServerStarted(bool success, const QString &deviceName, const QSize &size);
    void onFrame(AVFrame *frame);
    void onAudioReady();
    void onFileResult(int result, bool isApk);
    // True when control operations may reach the phone.
    bool canControl() const;
    template <typename F> void forEachObserver(F &&f);
    // Writes an input call on this phone and repeats it to the observers.
    template <typename Call> void forwardAndRepeat(Call &&call);

    DeviceParams m_params;
    QPointer<Server> m_server;
    QPointer<Decoder> m_decoder;
    QPointer<FileHandler> m_fileHandler;
    QPointer<Controller> m_controller;
    QPointer<Demuxer> m_demuxer;
    std::set<DeviceObserver *> m_observers;
    void *m_userData = nullptr;
    bool m_connected = false;
    QElapsedTimer m_startTimer;
    AudioAssembler m_audio;
    QPointer<QObject> m_audioSocket;
    std::shared_ptr<Recorder> m_recorder; // the demuxer's, for the sound
};

} // namespace qsc
