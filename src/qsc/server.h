// Server: brings one device from "visible to adb" to open video, audio and
// control sockets and a completed handshake: push, chmod, tunnel (reverse,
// forward as fallback; forward only for a phone of another PC's adb server,
// whose host the sockets then connect to), app_process, then accept or
// connect the sockets.
#pragma once

#include "adbprocess.h"
#include "audiosocket.h"
#include "forwardconnector.h"
#include "serverparams.h"
#include "tcpserver.h"
#include "videosocket.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QSize>
#include <QString>
#include <QStringList>

class QTcpSocket;

namespace qsc {

class DeviceInfoReader;

class Server : public QObject
{
    Q_OBJECT
public:
    enum SERVER_START_STEP {
        StepNone = 0,
        StepPushServer,
        StepChmodServer,
        StepEnableTunnelReverse,
        StepEnableTunnelForward,
        StepExecuteServer,
        StepRunning,
    };
    Q_ENUM(SERVER_START_STEP)

    using ServerParams = qsc::ServerParams;

    static constexpr int kMaxConnectCount = 30;
    static constexpr int kDeviceInfoSize = 80;
    static constexpr int kDeviceNameFieldSize = 64;

    explicit Server(QObject *parent = nullptr);
    ~Server() override;

    bool start(Server::ServerParams params);
    void stop();
    bool isReverse() const;
    Server::ServerParams getParams() const;
    SERVER_START_STEP step() const { return m_serverStartStep; }
    // How long a push, chmod, reverse or forward step may take before it is
    // stopped and counts as failed: a hung adb command must not hold a start
    // (and its place in the start queue) for ever.
    static constexpr int kStepTimeoutMs = 20000;
    void setStepTimeout(int ms) { m_stepTimeoutMs = ms; }

    // Give the socket away: the pointer is cleared and the caller owns it.
    VideoSocket *removeVideoSocket();
    AudioSocket *removeAudioSocket();
    QTcpSocket *getControlSocket();

    // Arguments after "-s serial" that start the phone's server.
    static QStringList serverCommandLine(const ServerParams &params, bool tunnelForward);
    // "scrcpy_" and the scid as eight lowercase hexadecimal digits.
    static QString socketName(qint32 scid);
    static QString scidText(qint32 scid);
    // The phone's shell splits and interprets its command line, so a value with
    // shell syntax in it would change what runs there. Returns the first such
    // value, or an empty text when all are plain.
    static QString unsafeShellValue(const ServerParams &params);
    // Decodes the 80-byte device block: a NUL-terminated name (63 bytes at
    // most), 8 unused bytes, then width and height big-endian.
    static bool parseDeviceInfo(const QByteArray &block, QString &deviceName, QSize &size);

signals:
    void serverStarted(bool success, const QString &deviceName = QString(), const QSize &size = QSize());
    void serverStoped();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void startSteps();
    bool execute(SERVER_START_STEP step);
    void onWorkProcessResult(AdbProcess::ADB_EXEC_RESULT result);
    void onServerProcessResult(AdbProcess::ADB_EXEC_RESULT result);
    void onNewConnection();
    void onReverseDeviceInfo(bool ok, const QString &deviceName, const QSize &size);
    void finishReverseStart();
    bool connectTo();
    void tryConnectForward();
    void onForwardAttempt(ForwardConnector::Outcome outcome);
    void abortHandshake();
    void onConnectSeriesExhausted();
    void startServerProcess();
    void disableTunnelReverse();
    void disableTunnelForward();
    void killAcceptTimer();
    void killConnectTimer();
    void onStepTimeout();
    void failStart();
    void finishStart(bool success, const QString &deviceName = QString(), const QSize &size = QSize(-1, -1));

    AdbProcess m_workProcess;
    AdbProcess m_serverProcess;
    TcpServer m_serverSocket;
    QPointer<VideoSocket> m_videoSocket;
    QPointer<AudioSocket> m_audioSocket;
    QPointer<QTcpSocket> m_controlSocket;
    // The handshake in progress: the device block of an accepted video socket
    // (reverse), or one connection attempt (forward). Neither blocks.
    QPointer<DeviceInfoReader> m_infoReader;
    bool m_infoReady = false;
    QPointer<ForwardConnector> m_connector;
    bool m_tunnelEnabled = false;
    bool m_tunnelForward = false;
    QTimer m_stepTimer;
    int m_stepTimeoutMs = kStepTimeoutMs;
    int m_acceptTimeoutTimer = 0;
    int m_connectTimerId = 0;
    int m_connectCount = 0;
    int m_restartCount = 0;
    bool m_startPending = false;  // a start is under way and has not reported yet
    bool m_started = false;       // the last start succeeded and its server still runs
    QString m_deviceName;
    QSize m_deviceSize = QSize(-1, -1);
    ServerParams m_params;
    SERVER_START_STEP m_serverStartStep = StepNone;
};

} // namespace qsc
