/*
 * Runs one phone session. The constructor builds a decoder, controller and file handler when
 * display is on, and always builds the demuxer and server, unless display is off with no
 * recording. connectDevice checks the parameters and queues startServer. The server answers
 * through serverStarted: onServerStarted gives the video socket to the demuxer, takes the audio
 * socket for itself and listens on the control socket. Decoded frames, audio packets and control
 * calls are passed to every registered observer through a copy of the observer set.
 * disconnectDevice is the one teardown path, reached from the destructor, a server stop, a stream
 * stop or a lost control connection.
 */
#include "session/device.h"

#include "adbprocess.h"
#include "audiosocket.h"
#include "recorder.h"
#include "control/controller.h"
#include "decoder.h"
#include "demuxer.h"
#include "server.h"
#include "session/deviceobserver.h"
#include "session/filehandler.h"
#include "videosocket.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QImage>
#include <QTcpSocket>
#include <QTimer>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace qsc {

Device::Device(DeviceParams params, QObject *parent)
    : IDevice(parent)
    , m_params(std::move(params))
{
    // Each reset value equals its LaunchParams default, so the server is started as for a plain
    // display-less capture; clearing flexDisplay also keeps connectDevice's flex check from
    // refusing a camera session.
    if (isCameraMode()) {
        // A camera stream has no screen to switch off, crop or drive.
        m_params.closeScreen = false;
        m_params.stayAwake = false;
        m_params.crop.clear();
        m_params.displayId = 0;
        m_params.newDisplay.clear();
        m_params.vdSystemDecorations = true;
        m_params.flexDisplay = false;
        m_params.vdDestroyContent = true;
        m_params.displayImePolicy.clear();
        m_params.keepActive = false;
        m_params.startApp.clear();
        m_params.gameScript.clear();
    }

    if (m_params.display) {
        m_decoder = new Decoder([this](AVFrame *frame) { onFrame(frame); }, this);
        m_decoder->setRenderExpiredFrames(m_params.renderExpiredFrames);
        m_decoder->setThreadCount(m_params.decoderThreads);
        m_decoder->setGatherFrames(m_params.gatherFrames);
        m_decoder->setFastDecoding(m_params.fastDecoding);
        m_fileHandler = new FileHandler(this);
        m_controller = new Controller(
            [this](const QByteArray &bytes) -> qint64 {
                QTcpSocket *socket = m_server ? m_server->getControlSocket() : nullptr;
                return socket ? Controller::writeNow(socket, bytes) : 0;
            },
            m_params.gameScript, this);
    } else if (!m_params.recordFile) {
        // Nothing would consume the stream; connectDevice fails without a server.
        qCritical("not display must be recorded");
        // Leaves m_server null, so connectDevice returns false for this session.
        return;
    }

    m_demuxer = new Demuxer(this);
    m_server = new Server(this);

    if (m_controller) {
        connect(m_controller, &Controller::grabCursor, this,
                [this](bool grab) { forEachObserver([grab](DeviceObserver *o) { o->grabCursor(grab); }); });
        connect(m_controller, &Controller::appListItem, this, &IDevice::signalAppListItem);
        connect(m_controller, &Controller::appListFinished, this, &IDevice::signalAppListFinished);
        connect(m_controller, &Controller::appIcon, this, &IDevice::signalAppIcon);
    }
    if (m_fileHandler) {
        connect(m_fileHandler, &FileHandler::fileHandlerResult, this,
                [this](FileHandler::FILE_HANDLER_RESULT result, bool isApk) { onFileResult(int(result), isApk); });
        connect(m_fileHandler, &FileHandler::mediaScanRequested, this, [this](const QString &folder) {
            if (!isCameraMode() && m_controller)
                m_controller->scanFile(folder);
        });
    }
    connect(m_server, &Server::serverStarted, this, &Device::onServerStarted);
    connect(m_server, &Server::serverStoped, this, [this] {
        qDebug("server process stop");
        disconnectDevice();
    });

    // Packets arrive on the demuxer thread and are decoded there. The decoder
    // outlives the thread: disconnectDevice joins the thread before closing it.
    Decoder *decoder = m_decoder.data();
    connect(
        m_demuxer, &Demuxer::getFrame, this,
        [decoder](AVPacket *packet) {
            if (decoder && !decoder->push(packet))
                qCritical("Could not send packet to decoder");
        },
        Qt::DirectConnection);
    connect(m_demuxer, &Demuxer::sessionChanged, this, [this](const QSize &size, bool clientResized) {
        qInfo() << "Video session changed to" << size << "client resized:" << clientResized;
        if (m_decoder)
            m_decoder->onVideoSessionChanged(size);
        forEachObserver([&](DeviceObserver *o) { o->onVideoSessionChanged(size, clientResized); });
    });
    // Queued: the stream thread ends while the session's thread tears down.
    connect(
        m_demuxer, &Demuxer::onStreamStop, this,
        [this] {
            qDebug("stream thread stop");
            disconnectDevice();
        },
        Qt::QueuedConnection);
    if (m_decoder) {
        connect(m_decoder, &IDecoder::updateFPS, this,
                [this](unsigned int fps) { forEachObserver([fps](DeviceObserver *o) { o->updateFPS(fps); }); });
    }
}

Device::~Device()
{
    disconnectDevice();
}

QString Device::key() const
{
    // With sessionKey "" and serial "abc", the key is "abc"; any non-empty session key wins over
    // the serial.
    return m_params.sessionKey.isEmpty() ? m_params.serial : m_params.sessionKey;
}

QString Device::timestampedName(const QString &serial, const QDateTime &when)
{
    // The time part uses '_' separators, and any ':' or '.' in the serial is also made '_', so a
    // serial "host:5555" gives "host_5555_…" and stays usable as a file name.
    QString name = serial + when.toString(QStringLiteral("_yyyyMMdd_hhmmss_zzz"));
    name.replace(QLatin1Char(':'), QLatin1Char('_'));
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    return name;
}

template <typename F> void Device::forEachObserver(F &&f)
{
    // A copy: an observer may deregister itself while being called.
    const std::set<DeviceObserver *> observers = m_observers;
    for (DeviceObserver *observer : observers)
        f(observer);
}

void Device::registerDeviceObserver(DeviceObserver *observer)
{
    // A null pointer is ignored, and registering the same observer twice keeps one entry, so it
    // gets each call once.
    if (observer)
        m_observers.insert(observer);
}

void Device::deRegisterDeviceObserver(DeviceObserver *observer)
{
    m_observers.erase(observer);
}

bool Device::connectDevice()
{
    // After disconnectDevice m_server is cleared, so a session that has ended cannot be connected
    // again; a new Device is needed.
    if (!m_server || m_connected)
        return false;
    if (!m_params.newDisplay.isEmpty() && m_params.displayId > 0) {
        qCritical("new_display and display_id are mutually exclusive");
        return false;
    }
    // Flex display is accepted only with videoSource 0, display on, a new display name set and no
    // crop; for example a crop with flexDisplay set is refused here.
    if (m_params.flexDisplay
        && !(m_params.videoSource == 0 && m_params.display && !m_params.newDisplay.isEmpty() && m_params.crop.isEmpty())) {
        qCritical("flex_display requires display video, control, new_display, and no crop");
        return false;
    }
    // A true result only means the start was queued: it runs from the event loop after this call
    // returns, and the outcome arrives later as deviceConnected.
    QTimer::singleShot(0, this, &Device::startServer);
    return true;
}

void Device::startServer()
{
    if (!m_server)
        return;
    // Measured until onServerStarted, for the timing log.
    m_startTimer.start();
    m_server->start(serverParamsFor(m_params));
}

void Device::onServerStarted(bool success, const QString &deviceName, const QSize &size)
{
    m_connected = success;
    emit deviceConnected(success, key(), deviceName, size);
    if (!success) {
        // Stops the server after a failed start.
        if (m_server)
            m_server->stop();
        return;
    }
    qInfo("server start finish in %.3fs", double(m_startTimer.elapsed()) / 1000.0);

    if (m_decoder)
        m_decoder->open();

    // The video socket leaves the server's hands here; the frame size is set before decoding
    // starts so the first packets are read at the device's size.
    m_demuxer->installVideoSocket(m_server->removeVideoSocket());
    m_demuxer->setFrameSize(size);
    m_demuxer->startDecode();

    // Reparented so the socket is deleted with this session; the assembler is reset so bytes left
    // from an earlier stream are not joined to the new one, and again when the socket is
    // destroyed.
    if (AudioSocket *audio = m_server->removeAudioSocket()) {
        audio->setParent(this);
        m_audioSocket = audio;
        m_audio.reset();
        connect(audio, &QIODevice::readyRead, this, &Device::onAudioReady);
        connect(audio, &QObject::destroyed, this, [this] { m_audio.reset(); });
    }

    // The control socket stays the server's: it is only borrowed, unlike the video and audio
    // sockets.
    if (QTcpSocket *control = m_server->getControlSocket()) {
        connect(control, &QIODevice::readyRead, this, [this, control] {
            if (m_controller)
                m_controller->readDeviceMessages(control);
        });
        // The picture may go on, but no touch or key reaches the phone any more:
        // end the session so that it shows and can start again. Queued, since
        // our own stop closes the socket too.
        connect(
            control, &QAbstractSocket::disconnected, this,
            [this] {
                // After our own disconnectDevice m_server is cleared and m_connected is false, so
                // this queued call does nothing then.
                if (!m_server || !m_connected)
                    return;
                qWarning("The control connection closed while the video went on; ending the session");
                disconnectDevice();
            },
            Qt::QueuedConnection);
    }

    // In camera mode there is no screen to power off and no app to launch.
    if (isCameraMode())
        return;
    if (m_params.closeScreen && m_params.display && m_controller)
        m_controller->setDisplayPower(false);
    if (!m_params.startApp.isEmpty() && m_controller)
        m_controller->startApp(m_params.startApp);
}

void Device::onAudioReady()
{
    // The sender is the audio socket connected in onServerStarted.
    auto *socket = qobject_cast<QIODevice *>(sender());
    if (!socket)
        return;
    // Only whole packets come back; bytes of an incomplete packet wait in m_audio for the next
    // read.
    const auto packets = m_audio.feed(socket->readAll());
    for (const AudioAssembler::Packet &packet : packets) {
        // Each packet goes to the observers first, then to the recorder when one is set.
        forEachObserver([&](DeviceObserver *o) { o->onAudioData(packet.pts, packet.payload); });
        if (m_recorder)
            m_recorder->writeAudio(int64_t(packet.pts), packet.payload);
    }
}

void Device::onFrame(AVFrame *frame)
{
    forEachObserver([frame](DeviceObserver *o) {
        o->onFrameRef(frame);
        o->onFrame(frame->width, frame->height, frame->data[0], frame->data[1], frame->data[2], frame->linesize[0],
                   frame->linesize[1], frame->linesize[2]);
    });
}

void Device::onFileResult(int result, bool isApk)
{
    const QString word = isApk ? QStringLiteral("install apk") : QStringLiteral("file transfer");
    // Results other than success or failure are not logged, but still emit fileTransferFinished
    // with false.
    if (result == FileHandler::FAR_SUCCESS_EXEC)
        qInfo().noquote() << word << "complete, save in" << m_params.pushFilePath;
    else if (result == FileHandler::FAR_ERROR_EXEC)
        qInfo().noquote() << word << "failed";
    emit fileTransferFinished(result == FileHandler::FAR_SUCCESS_EXEC, isApk);
}

void Device::disconnectDevice()
{
    // Done before the server check, so running file jobs are abandoned even when the session never
    // had or no longer has a server.
    if (m_fileHandler)
        m_fileHandler->abandonRunning();
    if (!m_server)
        return;
    m_server->stop();
    // Clearing the pointer makes every later call return at the check above, so the destructor,
    // serverStoped and onStreamStop together stop things once.
    m_server.clear();
    // In waiting mode the demuxer thread may be blocked on the consumer (this
    // thread): release it before joining.
    if (m_decoder && m_params.renderExpiredFrames)
        m_decoder->close();
    // Joining the demuxer thread comes before the final decoder close, because that thread pushes
    // packets into the decoder.
    if (m_demuxer)
        m_demuxer->stopDecode();
    if (m_decoder)
        m_decoder->close();
    // Emitted only for a session that reported a successful start, so a failed start yields no
    // deviceDisconnected.
    if (m_connected) {
        m_connected = false;
        emit deviceDisconnected(key());
    }
}

StreamTotals Device::takeStreamTotals()
{
    StreamTotals totals;
    if (m_decoder) {
        totals.bytes = m_decoder->bytesReceived();
        totals.decoded = m_decoder->framesDecoded();
        totals.latenciesUs = m_decoder->takeLatencies();
        if (const VideoBuffer *vb = m_decoder->videoBuffer()) {
            totals.taken = vb->fpsCounter().totalRendered();
            totals.skipped = vb->fpsCounter().totalSkipped();
        }
    }
    // The control link counts as up only while the session is connected and its socket is in
    // ConnectedState.
    QTcpSocket *control = m_server && m_connected ? m_server->getControlSocket() : nullptr;
    totals.controlUp = control && control->state() == QAbstractSocket::ConnectedState;
    return totals;
}

void Device::setRecorder(std::shared_ptr<Recorder> recorder)
{
    // Kept here for audio, while the demuxer writes the video through the same recorder.
    m_recorder = recorder;
    if (m_demuxer)
        m_demuxer->setRecorder(std::move(recorder));
}

bool Device::canControl() const
{
    // False in camera mode and when display is off, since the controller is built only with
    // display.
    return !isCameraMode() && m_controller;
}

// The session's own controller writes the event; observers (the mirror
// manager's group input) repeat it on the other phones.
template <typename Call> void Device::forwardAndRepeat(Call &&call)
{
    // When this phone cannot be controlled, nothing is repeated to observers either.
    if (!canControl())
        return;
    // This phone's controller gets the call before any observer.
    call(m_controller.data());
    forEachObserver([&](DeviceObserver *o) { call(o); });
}

void Device::mouseEvent(const QMouseEvent *from, const QSize &frameSize, const QSize &showSize)
{
    forwardAndRepeat([&](auto *t) { t->mouseEvent(from, frameSize, showSize); });
}

void Device::wheelEvent(const QWheelEvent *from, const QSize &frameSize, const QSize &showSize)
{
    forwardAndRepeat([&](auto *t) { t->wheelEvent(from, frameSize, showSize); });
}

void Device::keyEvent(const QKeyEvent *from, const QSize &frameSize, const QSize &showSize)
{
    forwardAndRepeat([&](auto *t) { t->keyEvent(from, frameSize, showSize); });
}

void Device::postGoBack() { forwardAndRepeat([&](auto *t) { t->postGoBack(); }); }
void Device::postGoHome() { forwardAndRepeat([&](auto *t) { t->postGoHome(); }); }
void Device::postGoMenu() { forwardAndRepeat([&](auto *t) { t->postGoMenu(); }); }
void Device::postAppSwitch() { forwardAndRepeat([&](auto *t) { t->postAppSwitch(); }); }
void Device::postPower() { forwardAndRepeat([&](auto *t) { t->postPower(); }); }
void Device::postVolumeUp() { forwardAndRepeat([&](auto *t) { t->postVolumeUp(); }); }
void Device::postVolumeDown() { forwardAndRepeat([&](auto *t) { t->postVolumeDown(); }); }
void Device::setDisplayPower(bool on) { forwardAndRepeat([&](auto *t) { t->setDisplayPower(on); }); }
void Device::expandNotificationPanel() { forwardAndRepeat([&](auto *t) { t->expandNotificationPanel(); }); }
void Device::postTextInput(const QString &text) { forwardAndRepeat([&](auto *t) { t->postTextInput(text); }); }
void Device::setDeviceClipboard(bool pause) { forwardAndRepeat([&](auto *t) { t->setDeviceClipboard(pause); }); }


void Device::postCopy()
{
    if (!canControl())
        return;
    // The controller's and the observers' methods have different names here, so forwardAndRepeat
    // cannot serve both.
    m_controller->copy();
    forEachObserver([](DeviceObserver *o) { o->postCopy(); });
}

void Device::postCut()
{
    if (!canControl())
        return;
    m_controller->cut();
    forEachObserver([](DeviceObserver *o) { o->postCut(); });
}

void Device::startApp(const QString &package)
{
    if (!canControl() || package.isEmpty())
        return;
    m_controller->startApp(package);
    forEachObserver([&](DeviceObserver *o) { o->startApp(package); });
}

void Device::requestAppList(unsigned int requestId)
{
    // App list and icon requests stay with this phone and are not repeated to observers.
    if (canControl())
        m_controller->requestAppList(requestId);
}

void Device::requestAppIcon(unsigned int requestId, const QString &package)
{
    if (canControl())
        m_controller->requestAppIcon(requestId, package);
}

void Device::pushFileRequest(const QString &file, const QString &devicePath)
{
    // The file handler exists only with display on, so nothing is pushed or repeated without it.
    if (isCameraMode() || !m_fileHandler)
        return;
    m_fileHandler->onPushFileRequest(m_params.serial, file, devicePath);
    forEachObserver([&](DeviceObserver *o) { o->pushFileRequest(file, devicePath); });
}

void Device::installApkRequest(const QString &apkFile)
{
    if (isCameraMode() || !m_fileHandler)
        return;
    m_fileHandler->onInstallApkRequest(m_params.serial, apkFile);
    forEachObserver([&](DeviceObserver *o) { o->installApkRequest(apkFile); });
}

void Device::showTouch(bool show)
{
    if (isCameraMode())
        return;
    // Deletes itself once its result is anything other than RESULT_STARTED; being parented to this
    // session, it goes with the session otherwise.
    auto *runner = new AdbProcess(this);
    connect(runner, &AdbProcess::adbProcessResult, this, [runner](AdbProcess::ADB_EXEC_RESULT result) {
        if (result != AdbProcess::RESULT_STARTED) {
            runner->disconnect();
            runner->deleteLater();
        }
    });
    runner->setShowTouchesEnabled(m_params.serial, show);
    qInfo().noquote() << m_params.serial << "show touch" << (show ? "enable" : "disable");
}

void Device::screenshot()
{
    if (!m_decoder)
        return;
    // A blank or whitespace-only save path means no screenshot is taken.
    if (m_params.recordPath.trimmed().isEmpty()) {
        qWarning("please select record save path!!!");
        return;
    }
    const QString path = QDir(m_params.recordPath).absoluteFilePath(
        timestampedName(m_params.serial, QDateTime::currentDateTime()) + QStringLiteral(".png"));
    m_decoder->peekFrame([path](int width, int height, uint8_t *rgb) {
        // The image reads the callback's buffer as 32-bit pixels without copying it, so it is
        // saved inside the callback while the buffer is valid.
        const QImage image(rgb, width, height, QImage::Format_RGB32);
        if (image.save(path, "PNG", 100))
            qInfo().noquote() << "screenshot save to" << path;
    });
}

bool Device::isReversePort(quint16 port)
{
    // True only while a server exists, uses a reverse tunnel and the port equals localPort (27183
    // by default).
    return m_server && m_server->isReverse() && port == m_params.localPort;
}

void Device::updateScript(const QString &script)
{
    if (m_controller)
        m_controller->updateScript(script);
}

bool Device::isCurrentCustomKeymap()
{
    // Without a controller, as when display is off, no custom keymap is ever current.
    return m_controller ? m_controller->isCurrentCustomKeymap() : false;
}

} // namespace qsc
