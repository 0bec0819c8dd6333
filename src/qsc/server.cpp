/*
 * Starts the phone-side server over adb and collects its sockets. Each start pushes the server
 * file, makes it readable, opens a reverse tunnel (falling back to forward) and runs app_process.
 * Then it either accepts the phone's connections on a local listener or dials the forward port on
 * a timer until a video socket, an optional audio socket, a control socket and the device name and
 * size are in hand. Work steps share one runner and a single-shot step timer, and each result
 * advances m_serverStartStep. finishStart reports each start at most once through serverStarted,
 * guarded by m_startPending; stop() clears that flag so a stopped start stays silent. Callers then
 * take the sockets with removeVideoSocket, removeAudioSocket and getControlSocket, and
 * serverStoped reports a running server that ends later.
 */
#include "server.h"

#include "adbprocesstarget.h"
#include "deviceinforeader.h"

#include <QDebug>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimerEvent>
#include <QtEndian>

#include <cstring>

namespace qsc {

namespace {
// How long the phone's server has to dial back once its process runs. One
// second failed sound starts whenever the host or the phone was busy (dozens
// of phones starting at once); five still ends a dead start quickly.
constexpr int kAcceptTimeoutMs = 5000;
// Forward mode dials the tunnel on this period; a tick that finds an attempt still running does
// nothing, so attempts never overlap.
constexpr int kConnectRetryMs = 300;
} // namespace

Server::Server(QObject *parent)
    : QObject(parent)
{
    connect(&m_workProcess, &AdbProcess::adbProcessResult, this, &Server::onWorkProcessResult);
    connect(&m_serverProcess, &AdbProcess::adbProcessResult, this, &Server::onServerProcessResult);
    connect(&m_serverSocket, &QTcpServer::newConnection, this, &Server::onNewConnection);
    // Single-shot: each work step restarts it in execute(), and a result stops it, so it only
    // fires for a step that hung.
    m_stepTimer.setSingleShot(true);
    connect(&m_stepTimer, &QTimer::timeout, this, &Server::onStepTimeout);
}

Server::~Server()
{
    // Sockets are our children; stop only ends what runs on the phone and adb.
    m_startPending = false;
    m_started = false;
    // Both flags are cleared before stop(), so finishStart and the serverStoped branch have
    // nothing to report while the object is torn down.
    stop();
}

QString Server::scidText(qint32 scid)
{
    // Unsigned, eight lowercase hex digits, zero padded: 0x1234 gives "00001234" and -1 gives
    // "ffffffff".
    return QString("%1").arg(static_cast<quint32>(scid), 8, 16, QChar('0'));
}

QString Server::socketName(qint32 scid)
{
    // One name serves both tunnel kinds, so reverse, forward and their removals must build it from
    // the same scid.
    return QStringLiteral("scrcpy_") + scidText(scid);
}

// These values end up inside an adb shell command line parsed by the phone's shell, so a space,
// quote or semicolon would change the command. Returns the first value that fails, so the log can
// name it, or an empty string when all pass. An empty value passes, since the pattern allows zero
// characters.
QString Server::unsafeShellValue(const ServerParams &params)
{
    // Everything the phone's server accepts in these values (paths, versions,
    // "w:h:x:y" crops, "key:type=value,…" codec options, "1920x1080/420"
    // displays, encoder names) fits in this set.
    static const QRegularExpression kPlain(QStringLiteral("^[A-Za-z0-9._,:=@/+-]*$"));
    const QString values[] = {params.serverRemotePath, params.serverVersion, params.logLevel,
                              params.codecOptions,     params.codecName,     params.crop,
                              params.newDisplay,       params.displayImePolicy, params.cameraId};
    for (const QString &value : values) {
        if (!kPlain.match(value).hasMatch())
            return value;
    }
    return QString();
}

QStringList Server::serverCommandLine(const ServerParams &params, bool tunnelForward)
{
    const bool camera = params.videoSource == 1;
    // After "shell": the CLASSPATH assignment, app_process with "/" as its directory, the main
    // class, the version as first argument, then key=value options, most of them only when they
    // differ from what this code treats as unset.
    QStringList args;
    args << "shell" << QString("CLASSPATH=%1").arg(params.serverRemotePath) << "app_process"
         << "/" << "com.genymobile.scrcpy.Server" << params.serverVersion
         << QString("video_bit_rate=%1").arg(params.bitRate);
    if (camera) {
        args << "video_source=camera";
        // An explicit camera id wins; otherwise cameraFacing 1 gives "front" and anything else
        // "back".
        if (!params.cameraId.isEmpty())
            args << QString("camera_id=%1").arg(params.cameraId);
        else
            args << QString("camera_facing=%1").arg(params.cameraFacing == 1 ? "front" : "back");
    }
    if (!params.logLevel.isEmpty())
        args << QString("log_level=%1").arg(params.logLevel);
    if (params.maxSize != 0)
        args << QString("max_size=%1").arg(params.maxSize);
    if (params.maxFps != 0)
        args << QString("max_fps=%1").arg(params.maxFps);
    // Lock 1 with orientation 90 gives "capture_orientation=@90", lock 2 gives
    // "capture_orientation=@", any other lock gives "capture_orientation=90".
    if (params.captureOrientationLock == 1)
        args << QString("capture_orientation=@%1").arg(params.captureOrientation);
    else if (params.captureOrientationLock == 2)
        args << "capture_orientation=@";
    else
        args << QString("capture_orientation=%1").arg(params.captureOrientation);
    if (tunnelForward)
        args << "tunnel_forward=true";
    // Crop and display options go only with a display source. new_display takes precedence over
    // display_id, and its sub-flags are sent only with it: flex_display when true, the two vd_
    // options when false.
    if (!camera) {
        if (!params.crop.isEmpty())
            args << QString("crop=%1").arg(params.crop);
        if (!params.newDisplay.isEmpty()) {
            args << QString("new_display=%1").arg(params.newDisplay);
            if (params.flexDisplay)
                args << "flex_display=true";
            if (!params.vdDestroyContent)
                args << "vd_destroy_content=false";
            if (!params.vdSystemDecorations)
                args << "vd_system_decorations=false";
            if (!params.displayImePolicy.isEmpty())
                args << QString("display_ime_policy=%1").arg(params.displayImePolicy);
        } else if (params.displayId >= 1) {
            args << QString("display_id=%1").arg(params.displayId);
        }
    }
    // A camera with control on adds nothing here; a camera with control off adds only
    // "control=false". stay_awake and keep_active go only with a display source.
    if (!(camera && params.control)) {
        if (!params.control)
            args << "control=false";
        if (!camera) {
            if (params.stayAwake)
                args << "stay_awake=true";
            if (params.keepActive)
                args << "keep_active=true";
        }
    }
    if (!params.codecOptions.isEmpty())
        args << QString("video_codec_options=%1").arg(params.codecOptions);
    if (!params.codecName.isEmpty())
        args << QString("video_encoder=%1").arg(params.codecName);
    if (params.audio)
        args << "audio=true" << "audio_codec=raw" << "audio_source=output";
    else
        args << "audio=false";
    // -1 means no scid, so the option is left out.
    if (params.scid != -1)
        args << QString("scid=%1").arg(scidText(params.scid));
    return args;
}

bool Server::parseDeviceInfo(const QByteArray &block, QString &deviceName, QSize &size)
{
    // The block holds a NUL-padded name field, then big-endian 32-bit width and height at offsets
    // 72 and 76; a shorter block fails without touching the outputs.
    if (block.size() < kDeviceInfoSize) {
        qInfo("Could not retrieve device information");
        return false;
    }
    char name[kDeviceNameFieldSize];
    std::memcpy(name, block.constData(), kDeviceNameFieldSize);
    // The last byte is forced to NUL so strlen stops inside the field even when the phone filled
    // it completely.
    name[kDeviceNameFieldSize - 1] = '\0';
    deviceName = QString::fromUtf8(name, static_cast<int>(std::strlen(name)));
    const auto *bytes = reinterpret_cast<const uchar *>(block.constData());
    const quint32 width = qFromBigEndian<quint32>(bytes + 72);
    const quint32 height = qFromBigEndian<quint32>(bytes + 76);
    size = QSize(static_cast<int>(width), static_cast<int>(height));
    return true;
}

// Always true: the outcome arrives later through serverStarted.
bool Server::start(Server::ServerParams params)
{
    m_params = params;
    m_startPending = true;
    m_started = false;
    startSteps();
    return true;
}

// Also the entry of the one automatic restart, so every per-start field is reset here rather than
// in start().
void Server::startSteps()
{
    m_audioSocket = nullptr;
    // A video socket left by a failed start never reaches a demuxer.
    if (m_videoSocket) {
        m_videoSocket->deleteLater();
        m_videoSocket = nullptr;
    }
    m_deviceName.clear();
    m_deviceSize = QSize(-1, -1);
    m_serverSocket.resetAcceptState(m_params.audio);

    // A refused value ends the start before any adb command runs, and it still gets its failure
    // report.
    const QString unsafe = unsafeShellValue(m_params);
    if (!unsafe.isEmpty()) {
        qCritical("server argument refused, it holds shell syntax: %s", qUtf8Printable(unsafe));
        m_serverStartStep = StepNone;
        finishStart(false);
        return;
    }

    m_serverStartStep = StepPushServer;
    execute(StepPushServer);
}

// StepExecuteServer gets no step timer: a running server is bounded by the accept time limit or
// the connect series instead. Killing the runner first keeps an older step's command from
// reporting into this one. An unknown step reports failure and returns false.
bool Server::execute(SERVER_START_STEP step)
{
    // Every step reuses the work runner; a command still running belongs to an
    // older step and must not report into this one.
    if (step != StepExecuteServer)
        m_stepTimer.start(m_stepTimeoutMs);
    switch (step) {
    case StepPushServer:
        m_workProcess.kill();
        m_workProcess.push(m_params.serial, m_params.serverLocalPath, m_params.serverRemotePath);
        return true;
    case StepChmodServer:
        m_workProcess.kill();
        m_workProcess.execute(m_params.serial, {"shell", "chmod", "644", m_params.serverRemotePath});
        return true;
    case StepEnableTunnelReverse:
        m_workProcess.kill();
        m_workProcess.reverse(m_params.serial, socketName(m_params.scid), m_params.localPort);
        return true;
    case StepEnableTunnelForward:
        m_workProcess.kill();
        m_workProcess.forward(m_params.serial, m_params.localPort, socketName(m_params.scid));
        return true;
    case StepExecuteServer:
        startServerProcess();
        return true;
    default:
        finishStart(false);
        return false;
    }
}

// The server runs on its own runner, so it keeps running while the work runner is reused, and its
// end reaches onServerProcessResult.
void Server::startServerProcess()
{
    m_serverProcess.kill();
    m_serverProcess.execute(m_params.serial, serverCommandLine(m_params, m_tunnelForward));
}

void Server::onWorkProcessResult(AdbProcess::ADB_EXEC_RESULT result)
{
    // Only the end of a command moves the steps on; RESULT_STARTED just means it launched.
    if (result == AdbProcess::RESULT_STARTED)
        return;
    m_stepTimer.stop();
    const bool ok = result == AdbProcess::RESULT_EXEC_SUCCESS;
    switch (m_serverStartStep) {
    case StepPushServer:
        if (!ok) {
            qCritical("adb push failed");
            m_serverStartStep = StepNone;
            finishStart(false);
            return;
        }
        m_serverStartStep = StepChmodServer;
        execute(StepChmodServer);
        return;
    case StepChmodServer:
        // A failed chmod is only logged; the start goes on to the tunnel.
        if (!ok)
            qWarning("adb chmod server failed (continuing)");
        // A reverse tunnel makes the phone dial its own adb server's machine,
        // which for a phone of another server is not this one.
        if (m_params.useReverse && adbtarget::serverOf(m_params.serial).isLocal()) {
            m_serverStartStep = StepEnableTunnelReverse;
        } else {
            m_tunnelForward = true;
            m_serverStartStep = StepEnableTunnelForward;
        }
        execute(m_serverStartStep);
        return;
    case StepEnableTunnelReverse:
        // A failed reverse is not fatal: the start falls back to a forward tunnel on the same
        // port.
        if (!ok) {
            qCritical("adb reverse failed");
            m_tunnelForward = true;
            m_serverStartStep = StepEnableTunnelForward;
            execute(StepEnableTunnelForward);
            return;
        }
        m_serverSocket.setMaxPendingConnections(2);
        // The listener opens before the server runs, so the phone's first dial finds it. If it
        // cannot, the reverse tunnel just made is removed again.
        if (!m_serverSocket.listen(QHostAddress::LocalHost, m_params.localPort)) {
            qCritical("Could not listen on port %d", m_params.localPort);
            m_serverStartStep = StepNone;
            disableTunnelReverse();
            finishStart(false);
            return;
        }
        m_serverStartStep = StepExecuteServer;
        execute(StepExecuteServer);
        return;
    case StepEnableTunnelForward:
        if (!ok) {
            qCritical("adb forward failed");
            m_serverStartStep = StepNone;
            finishStart(false);
            return;
        }
        m_serverStartStep = StepExecuteServer;
        execute(StepExecuteServer);
        return;
    default:
        return;
    }
}

void Server::onServerProcessResult(AdbProcess::ADB_EXEC_RESULT result)
{
    // While the launch is pending, RESULT_STARTED marks the tunnel live and starts waiting for
    // sockets. A launch error undoes whichever tunnel was made, and other results are ignored.
    if (m_serverStartStep == StepExecuteServer) {
        if (result == AdbProcess::RESULT_STARTED) {
            m_tunnelEnabled = true;
            m_serverStartStep = StepRunning;
            connectTo();
        } else if (result == AdbProcess::RESULT_PROCESS_ERROR
                   || result == AdbProcess::RESULT_START_FAILED) {
            // A start failure (adb gone between two steps) must end the start
            // too, or it would never report.
            if (m_tunnelForward) {
                disableTunnelForward();
            } else {
                m_serverSocket.close();
                disableTunnelReverse();
            }
            m_tunnelEnabled = false;
            qCritical("adb shell start server failed");
            m_serverStartStep = StepNone;
            finishStart(false);
        }
        return;
    }
    // Once running, any result other than RESULT_STARTED means the server process ended.
    if (m_serverStartStep != StepRunning || result == AdbProcess::RESULT_STARTED)
        return;
    m_serverStartStep = StepNone;
    // A finished start whose server ends is reported through serverStoped, not through
    // serverStarted.
    if (m_started) {
        m_started = false;
        emit serverStoped();
        return;
    }
    if (!m_startPending)
        return;
    // The server ended before its sockets were ready: nobody would report this
    // start otherwise. Reverse mode's accept time limit ends it; in forward
    // mode waiting out the connect series would only delay the same outcome.
    qWarning("server process ended before the connection was made");
    // In forward mode, a series still ticking is cut short and goes straight to the exhausted
    // handling, which may restart once.
    if (m_tunnelForward && m_connectTimerId) {
        killConnectTimer();
        onConnectSeriesExhausted();
    }
}

bool Server::connectTo()
{
    if (m_serverStartStep != StepRunning) {
        qWarning("server not run");
        return false;
    }
    // Reverse: one accept time limit, killed when it first fires or when the control socket
    // arrives. Forward: the retry timer plus a fresh failure count.
    if (!m_tunnelForward) {
        killAcceptTimer();
        m_acceptTimeoutTimer = startTimer(kAcceptTimeoutMs);
        return true;
    }
    killConnectTimer();
    m_connectTimerId = startTimer(kConnectRetryMs);
    m_connectCount = 0;
    return true;
}

void Server::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_acceptTimeoutTimer) {
        killAcceptTimer();
        if (m_startPending) {
            qWarning("server connection not accepted in time");
            failStart();
        }
    } else if (event->timerId() == m_connectTimerId) {
        tryConnectForward();
    }
}

void Server::onNewConnection()
{
    // Sockets are told apart by type: a VideoSocket, an AudioSocket, and anything else is the
    // control socket, which is taken to come last and requires a video socket before it.
    while (m_serverSocket.hasPendingConnections()) {
        QTcpSocket *socket = m_serverSocket.nextPendingConnection();
        if (!socket)
            return;
        if (!m_startPending) {
            // Late arrival after the start already ended.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);
        if (auto *video = qobject_cast<VideoSocket *>(socket)) {
            m_videoSocket = video;
            if (!video->isValid()) {
                failStart();
                return;
            }
            // The device block is read from the video socket asynchronously; its result and the
            // control socket can come in either order.
            m_infoReady = false;
            m_infoReader = new DeviceInfoReader(video, this);
            connect(m_infoReader, &DeviceInfoReader::finished, this, &Server::onReverseDeviceInfo);
            m_infoReader->start();
        } else if (auto *audio = qobject_cast<AudioSocket *>(socket)) {
            m_audioSocket = audio;
        } else {
            m_controlSocket = socket;
            killAcceptTimer();
            if (!socket->isValid() || !m_videoSocket) {
                failStart();
                return;
            }
            // The device block may still be on its way; its reader's time
            // limit bounds the wait.
            if (m_infoReady)
                finishReverseStart();
            return;
        }
    }
}

void Server::onReverseDeviceInfo(bool ok, const QString &deviceName, const QSize &size)
{
    // deleteLater, since the reader is the one emitting this signal.
    if (m_infoReader)
        m_infoReader->deleteLater();
    m_infoReader = nullptr;
    if (!m_startPending)
        return;
    if (!ok) {
        failStart();
        return;
    }
    m_deviceName = deviceName;
    m_deviceSize = size;
    m_infoReady = true;
    if (m_controlSocket)
        finishReverseStart();
}

void Server::finishReverseStart()
{
    // LowDelayOption turns off Nagle's algorithm, so small control messages leave at once.
    m_controlSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // With all connections made, the listener and the reverse tunnel are no longer needed.
    m_serverSocket.close();
    disableTunnelReverse();
    m_tunnelEnabled = false;
    finishStart(true, m_deviceName, m_deviceSize);
}

void Server::tryConnectForward()
{
    // A tick while an attempt still waits for its sockets: that attempt ends first.
    if (m_connector)
        return;
    m_connector = new ForwardConnector(m_params.localPort, m_params.audio, this);
    // The forward port listens on the machine of the phone's adb server.
    m_connector->setHost(adbtarget::serverOf(m_params.serial).host);
    connect(m_connector, &ForwardConnector::finished, this, &Server::onForwardAttempt);
    m_connector->start();
}

void Server::onForwardAttempt(ForwardConnector::Outcome outcome)
{
    // Taking and clearing m_connector first lets the next timer tick start a new attempt, and
    // ignores a report from an attempt already aborted.
    ForwardConnector *attempt = m_connector;
    m_connector = nullptr;
    if (!attempt)
        return;
    attempt->deleteLater();

    if (outcome == ForwardConnector::Outcome::Connected) {
        killConnectTimer();
        m_deviceName = attempt->deviceName();
        m_deviceSize = attempt->deviceSize();
        m_videoSocket = attempt->takeVideoSocket();
        m_videoSocket->setParent(this);
        if (AudioSocket *audio = attempt->takeAudioSocket()) {
            m_audioSocket = audio;
            m_audioSocket->setParent(this);
        }
        m_controlSocket = attempt->takeControlSocket();
        m_controlSocket->setParent(this);
        // One byte is read and dropped, so the caller's control stream starts after it.
        m_controlSocket->read(1);
        m_controlSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        disableTunnelForward();
        m_tunnelEnabled = false;
        m_restartCount = 0;
        finishStart(true, m_deviceName, m_deviceSize);
        return;
    }

    // GiveUp forces the count to the limit, so the test below fails and the series ends on this
    // attempt.
    if (outcome == ForwardConnector::Outcome::GiveUp)
        m_connectCount = kMaxConnectCount;
    // With kMaxConnectCount at 3, for instance, three failures return here (counts 0, 1, 2) and
    // the fourth ends the series.
    if (m_connectCount++ <= kMaxConnectCount - 1)
        return;
    killConnectTimer();
    onConnectSeriesExhausted();
}

void Server::abortHandshake()
{
    // Deleted later: either may be the one reporting right now.
    if (m_infoReader) {
        // Disconnecting first keeps a late finished signal from reaching handlers of a start that
        // has ended.
        m_infoReader->disconnect(this);
        m_infoReader->deleteLater();
        m_infoReader = nullptr;
    }
    m_infoReady = false;
    if (m_connector) {
        m_connector->disconnect(this);
        m_connector->deleteLater();
        m_connector = nullptr;
    }
}

void Server::onConnectSeriesExhausted()
{
    // stop() clears m_startPending, so it is set again for the restarted start or for the failure
    // report to go out.
    stop();
    // One automatic restart per start. The counter is cleared on a forward success and after the
    // second failure, so the next start may restart again.
    if (m_restartCount == 0) {
        m_restartCount = 1;
        qWarning("restart server auto");
        m_startPending = true;
        startSteps();
        return;
    }
    m_restartCount = 0;
    m_startPending = true;
    finishStart(false);
}

void Server::failStart()
{
    // stop() ends the start silently; this start still owes its report.
    const bool pending = m_startPending;
    stop();
    m_startPending = pending;
    finishStart(false);
}

void Server::finishStart(bool success, const QString &deviceName, const QSize &size)
{
    // The single report of a start; later calls find m_startPending false and do nothing.
    if (!m_startPending)
        return;
    m_startPending = false;
    m_started = success;
    if (success)
        emit serverStarted(true, deviceName, size);
    else
        emit serverStarted(false, QString(), QSize(-1, -1));
}

void Server::onStepTimeout()
{
    // Only work steps have a timer; a fire during any other step is stale and ignored.
    const char *name = m_serverStartStep == StepPushServer            ? "push"
                       : m_serverStartStep == StepChmodServer         ? "chmod"
                       : m_serverStartStep == StepEnableTunnelReverse ? "reverse"
                       : m_serverStartStep == StepEnableTunnelForward ? "forward"
                                                                      : nullptr;
    if (!name)
        return;
    qWarning("start step %s did not finish within %d ms; stopping it", name, m_stepTimeoutMs);
    m_workProcess.kill();
    // A hung step takes the same path as a failed one: push ends the start, chmod goes on, reverse
    // falls back to forward, and forward ends the start.
    onWorkProcessResult(AdbProcess::RESULT_PROCESS_ERROR);
}

void Server::stop()
{
    // Timers and handshakes stop before sockets and processes, so none of them reports into the
    // teardown.
    m_stepTimer.stop();
    killConnectTimer();
    killAcceptTimer();
    abortHandshake();
    if (m_controlSocket) {
        m_controlSocket->close();
        m_controlSocket->deleteLater();
    }
    if (m_audioSocket) {
        m_audioSocket->close();
        m_audioSocket->deleteLater();
        m_audioSocket = nullptr;
    }
    // A stopped start reports nothing more; its pending adb steps are dropped.
    m_workProcess.kill();
    m_serverProcess.kill();
    // The tunnel is removed only when this class marked it live; earlier failures remove their own
    // tunnel on their own paths.
    if (m_tunnelEnabled) {
        if (m_tunnelForward)
            disableTunnelForward();
        else
            disableTunnelReverse();
        m_tunnelEnabled = false;
        m_tunnelForward = false;
    }
    m_serverSocket.close();
    m_serverStartStep = StepNone;
    m_startPending = false;
    m_started = false;
}

void Server::disableTunnelReverse()
{
    // Fire-and-forget: the runner has no parent and deletes itself on its first result other than
    // RESULT_STARTED, so removal can still finish after the Server is gone.
    auto *runner = new AdbProcess();
    connect(runner, &AdbProcess::adbProcessResult, runner, [runner](AdbProcess::ADB_EXEC_RESULT result) {
        if (result != AdbProcess::RESULT_STARTED)
            runner->deleteLater();
    });
    runner->reverseRemove(m_params.serial, socketName(m_params.scid));
}

void Server::disableTunnelForward()
{
    auto *runner = new AdbProcess();
    connect(runner, &AdbProcess::adbProcessResult, runner, [runner](AdbProcess::ADB_EXEC_RESULT result) {
        if (result != AdbProcess::RESULT_STARTED)
            runner->deleteLater();
    });
    runner->forwardRemove(m_params.serial, m_params.localPort);
}

void Server::killAcceptTimer()
{
    if (m_acceptTimeoutTimer) {
        killTimer(m_acceptTimeoutTimer);
        m_acceptTimeoutTimer = 0;
    }
}

// Clearing the count here makes every later series start from zero.
void Server::killConnectTimer()
{
    if (m_connectTimerId) {
        killTimer(m_connectTimerId);
        m_connectTimerId = 0;
    }
    m_connectCount = 0;
}

bool Server::isReverse() const
{
    return !m_tunnelForward;
}

Server::ServerParams Server::getParams() const
{
    return m_params;
}

// Hands the video socket to the caller: it is unparented and forgotten, so stop(), startSteps and
// the destructor no longer delete it.
VideoSocket *Server::removeVideoSocket()
{
    VideoSocket *socket = m_videoSocket;
    m_videoSocket = nullptr;
    if (socket)
        socket->setParent(nullptr);
    return socket;
}

// Same handover for the audio socket; nullptr when no audio socket was kept.
AudioSocket *Server::removeAudioSocket()
{
    AudioSocket *socket = m_audioSocket;
    m_audioSocket = nullptr;
    if (socket)
        socket->setParent(nullptr);
    return socket;
}

// The control socket stays a child of the Server and is closed by stop().
QTcpSocket *Server::getControlSocket()
{
    return m_controlSocket;
}

} // namespace qsc
