#include "mirror/mirrormanager.h"

#include "settingsstore.h"
#include "datapaths.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "render/qmlvideorenderer.h"
#include "session/idevice.h"
#include "session/idevicemanage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSettings>
#include <QTcpServer>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

namespace {
MirrorManager *g_instance = nullptr;
quint16 s_port = MirrorManager::kFirstGridPort;
quint16 s_singlePort = MirrorManager::kFirstSinglePort;
const QSize kDefaultFrameSize(720, 1280);


quint16 takePort(quint16 &counter, quint16 first, quint16 last)
{
    const quint16 port = MirrorManager::nextFreePort(counter, first, last, &MirrorManager::isPortFree);
    if (port == 0)
        qWarning("[mirror] no free tunnel port between %u and %u", first, last);
    return port;
}

qsc::IDeviceManage &sessions()
{
    return qsc::IDeviceManage::getInstance();
}

QEvent *copyEvent(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto *e = static_cast<const QMouseEvent *>(event);
        return new QMouseEvent(e->type(), e->localPos(), e->windowPos(), e->screenPos(), e->button(), e->buttons(),
                               e->modifiers());
    }
    case QEvent::Wheel: {
        const auto *e = static_cast<const QWheelEvent *>(event);
        return new QWheelEvent(e->position(), e->globalPosition(), e->pixelDelta(), e->angleDelta(), e->buttons(),
                               e->modifiers(), e->phase(), e->inverted());
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *e = static_cast<const QKeyEvent *>(event);
        return new QKeyEvent(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), ushort(e->count()));
    }
    default:
        return nullptr;
    }
}
} // namespace

MirrorManager::MirrorManager(DeviceListModel *deviceList, QObject *parent)
    : QObject(parent)
    , m_deviceList(deviceList)
{
    m_clock.start();
    g_instance = this;
    connect(&sessions(), &qsc::IDeviceManage::deviceConnected, this, &MirrorManager::onDeviceConnected);
    connect(&sessions(), &qsc::IDeviceManage::deviceDisconnected, this, &MirrorManager::onDeviceDisconnected);
    // A row's renderers go with it: its sessions must end first, or they go on
    // drawing into freed renderers (history off and the phone gone, or a
    // history row removed while its sockets were still open).
    connect(m_deviceList, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                const QVector<QmlDevice *> devices = m_deviceList->devices();
                for (int row = first; row <= last && row < devices.size(); ++row)
                    endSessionsOf(devices.at(row)->serial());
            });
    m_thumbs.setEnabled(varelConfig("lowerQualityOutOfView", false).toBool(), m_clock.elapsed());
    m_thumbTimer.setInterval(kThumbnailCheckMs);
    connect(&m_thumbTimer, &QTimer::timeout, this, &MirrorManager::checkThumbnails);
    m_thumbTimer.start();
    m_healthTimer.setInterval(kHealthIntervalMs);
    connect(&m_healthTimer, &QTimer::timeout, this, &MirrorManager::measureHealth);
    m_healthTimer.start();
}

void MirrorManager::endSessionsOf(const QString &serial)
{
    m_startQueue.removeAll(serial);
    stopSingleStream(serial);
    if (isMirroring(serial) || startPending(serial)) {
        m_connectedTimes.remove(serial);
        sessions().disconnectDevice(serial);
        qInfo().noquote() << "[mirror] row removed, session ended:" << serial;
    }
    m_mirroring.remove(serial);
    m_renderers.remove(serial);
    m_singleRenderers.remove(serial);
    m_thumbs.forget(serial);
    m_switching.remove(serial);
    m_heldInput.remove(serial);
    m_launchedQuality.remove(serial);
    m_sessionCounts.remove(serial);
    m_health.remove(serial);
    m_healthBase.remove(serial);
    startFinished(serial);
}

MirrorManager::~MirrorManager()
{
    if (g_instance == this)
        g_instance = nullptr;
}

MirrorManager *MirrorManager::instance()
{
    return g_instance;
}

quint16 MirrorManager::nextGridPort()
{
    return s_port;
}

quint16 MirrorManager::nextSinglePort()
{
    return s_singlePort;
}

void MirrorManager::setNextPorts(quint16 grid, quint16 single)
{
    s_port = grid >= kFirstGridPort && grid <= kLastGridPort ? grid : kFirstGridPort;
    s_singlePort = single >= kFirstSinglePort && single <= kLastPort ? single : kFirstSinglePort;
}

void MirrorManager::fillCommonParams(qsc::DeviceParams &params, const QString &serial) const
{
    params.serial = serial;
    params.serverLocalPath = platform::programFilePath(QStringLiteral("scrcpy-server"));
    params.useReverse = !varelConfig("closeReverse", false).toBool();
    if (QmlDevice *device = m_deviceList->getBySerial(serial)) {
        params.captureOrientationLock = device->captureOrientationLock();
        params.captureOrientation = device->captureOrientation();
    }
    params.pushFilePath = varelConfig("pushFilePath", QStringLiteral("/sdcard/Download/")).toString();
    params.logLevel = QStringLiteral("warn");
    params.scid = qint32(QRandomGenerator::global()->generate() & 0x7FFFFFFFu);
}

qsc::DeviceParams MirrorManager::gridParams(const QString &serial) const
{
    qsc::DeviceParams params;
    fillCommonParams(params, serial);
    params.maxSize = resolutionToMaxSize(varelConfig("groupWindowResolutionRatio", 720).toInt());
    params.bitRate = quint32(varelConfig("groupWindowBitRate", 2000000).toInt());
    params.maxFps = quint32(varelConfig("groupWindowFps", 15).toInt());
    params.closeScreen = varelConfig("autoScreenOff", false).toBool();
    return params;
}

qsc::DeviceParams MirrorManager::thumbnailParams(const QString &serial) const
{
    qsc::DeviceParams params = gridParams(serial);
    params.maxSize = kThumbnailMaxSize;
    params.maxFps = kThumbnailFps;
    params.bitRate = kThumbnailBitRate;
    return params;
}

qsc::DeviceParams MirrorManager::singleParams(const QString &serial) const
{
    qsc::DeviceParams params;
    fillCommonParams(params, serial);
    params.sessionKey = singleKey(serial);
    params.maxSize = resolutionToMaxSize(varelConfig("singleWindowResolutionRatio", 0).toInt());
    int bitRate = varelConfig("singleWindowBitRate", 4000000).toInt();
    // The old grid default stored here means "never chosen": windows get the better quality.
    if (bitRate == 2000000)
        bitRate = 4000000;
    params.bitRate = quint32(bitRate);
    params.maxFps = quint32(varelConfig("singleWindowFps", 60).toInt());
    params.audio = varelConfig("singleWindowPlayAudio", true).toBool();
    params.closeScreen = false;
    return params;
}

void MirrorManager::startMirror(const QString &serial, bool userRequested)
{
    QmlDevice *device = m_deviceList->getBySerial(serial);
    if (!device) {
        qWarning().noquote() << "[mirror] device not found:" << serial;
        return;
    }
    if (m_stoppedByUser.contains(serial)) {
        if (!userRequested)
            return;
        m_stoppedByUser.remove(serial);
    }
    if (userRequested)
        clearBackoff(serial);
    else if (m_backoff.contains(serial) && m_clock.elapsed() < m_backoff.value(serial).retryAt)
        return;
    if (isMirroring(serial) || device->deviceState() == QmlDevice::Mirroring
        || device->deviceState() == QmlDevice::Starting || startPending(serial)) {
        qInfo().noquote() << "[mirror] already mirroring/starting:" << serial;
        return;
    }
    const qint64 now = m_clock.elapsed();
    if (m_startAttemptTimes.contains(serial) && now - m_startAttemptTimes.value(serial) < kStartDebounceMs)
        return;
    m_startAttemptTimes.insert(serial, now);

    auto *renderer = qobject_cast<QmlVideoRenderer *>(device->deviceRendererViewModel());
    if (!renderer) {
        qWarning().noquote() << "[mirror] renderer not ready for:" << serial;
        return;
    }
    renderer->setSerial(serial);
    m_renderers.insert(serial, renderer);
    device->setDeviceState(QmlDevice::Starting);
    if (m_starting.size() >= m_maxParallelStarts) {
        m_startQueue.append(serial);
        qInfo().noquote() << "[mirror] start queued" << serial << "waiting=" << m_startQueue.size();
        return;
    }
    launchSession(serial);
}

quint16 MirrorManager::nextFreePort(quint16 &counter, quint16 first, quint16 last,
                                    const std::function<bool(quint16)> &isFree)
{
    if (counter < first || counter > last)
        counter = first;
    for (int tried = 0; tried <= last - first; ++tried) {
        const quint16 port = counter;
        counter = port == last ? first : quint16(port + 1);
        if (isFree(port))
            return port;
    }
    return 0;
}

bool MirrorManager::isPortFree(quint16 port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

void MirrorManager::launchSession(const QString &serial)
{
    QmlDevice *device = m_deviceList->getBySerial(serial);
    if (!device)
        return;
    // Settings, and whether its tile is in view, may have changed while it
    // waited. A fresh start takes the quality wanted now: it has no picture to keep.
    m_thumbs.update(serial, factsOf(serial), m_clock.elapsed());
    const ThumbnailPolicy::Quality quality = m_thumbs.wanted(serial);
    m_launchedQuality.insert(serial, quality);
    qsc::DeviceParams params = quality == ThumbnailPolicy::Thumbnail ? thumbnailParams(serial) : gridParams(serial);
    qInfo().noquote() << "[mirror] params" << serial << "maxSize=" << params.maxSize << "bitRate=" << params.bitRate
                      << "maxFps=" << params.maxFps << "useReverse=" << params.useReverse
                      << "closeScreen=" << params.closeScreen;
    params.localPort = takePort(s_port, kFirstGridPort, kLastGridPort);
    m_starting.insert(serial);
    const bool ok = params.localPort != 0 && sessions().connectDevice(params);
    qInfo().noquote() << "[mirror] connectDevice" << serial << "ok=" << ok;
    if (!ok) {
        device->setDeviceState(QmlDevice::Connected);
        qWarning().noquote() << "[mirror] connect failed:" << serial;
        startFinished(serial);
    }
}

void MirrorManager::startFinished(const QString &serial)
{
    m_starting.remove(serial);
    m_startQueue.removeAll(serial);
    while (m_starting.size() < m_maxParallelStarts && !m_startQueue.isEmpty()) {
        const QString next = m_startQueue.takeFirst();
        if (const QString base = serialOfSingleKey(next); !base.isEmpty()) {
            QmlDevice *device = m_deviceList->getBySerial(base);
            if (device && device->singleWindow() && isMirroring(base) && !isSingleStreaming(base))
                launchSingleSession(base);
            continue;
        }
        // A stop takes it out of the queue; an unplugged phone has no row.
        if (m_deviceList->getBySerial(next) && !isMirroring(next))
            launchSession(next);
    }
}

void MirrorManager::stopMirror(const QString &serial)
{
    QmlDevice *device = m_deviceList->getBySerial(serial);
    const bool running =
        isMirroring(serial) || (device && device->deviceState() == QmlDevice::Starting) || startPending(serial);
    if (!running && !device)
        return;
    // Stopped also when it is not mirroring now (backing off, or between a
    // restart's stop and start): no automatic start may pick it up later.
    m_stoppedByUser.insert(serial);
    clearBackoff(serial);
    if (!running) {
        qInfo().noquote() << "[mirror] stopped (was not mirroring)" << serial;
        return;
    }
    stopSingleStream(serial);
    sessions().disconnectDevice(serial);
    m_mirroring.insert(serial, false);
    m_connectedTimes.remove(serial);
    setSwitching(serial, false);
    if (device)
        device->setDeviceState(QmlDevice::Connected);
    startFinished(serial);
    qInfo().noquote() << "[mirror] stopped" << serial;
}

void MirrorManager::stopAll()
{
    // Waiting starts go first, so that no stop hands its place to one of them.
    for (const QString &serial : QStringList(m_startQueue))
        stopMirror(serial);
    QSet<QString> serials = m_starting;
    for (const QString &serial : m_mirroring.keys())
        serials.insert(serial);
    // Phones waiting out a back-off would start again by themselves.
    for (const QString &serial : m_backoff.keys())
        serials.insert(serial);
    for (const QString &serial : serials)
        stopMirror(serial);
}

void MirrorManager::startSingleStream(const QString &serial)
{
    // A phone that is not mirroring yet gets its second stream once its grid session connects.
    if (serial.isEmpty() || !isMirroring(serial) || isSingleStreaming(serial) || startPending(singleKey(serial)))
        return;
    static QElapsedTimer singleClock;
    if (!singleClock.isValid())
        singleClock.start();
    const qint64 now = singleClock.elapsed();
    if (m_singleStartTimes.contains(serial) && now - m_singleStartTimes.value(serial) < kStartDebounceMs)
        return;

    QmlDevice *device = m_deviceList->getBySerial(serial);
    if (!device)
        return;
    auto *renderer = qobject_cast<QmlVideoRenderer *>(device->singleWindowRendererViewModel());
    if (!renderer) {
        qWarning().noquote() << "[mirror] single renderer not ready for:" << serial;
        return;
    }
    m_singleStartTimes.insert(serial, now);
    renderer->setSerial(serial);
    renderer->setControlKey(singleKey(serial));
    m_singleRenderers.insert(serial, renderer);
    // Windows opened for many phones at once wait their turn like grid sessions.
    if (m_starting.size() >= m_maxParallelStarts) {
        m_startQueue.append(singleKey(serial));
        qInfo().noquote() << "[mirror] single start queued" << serial << "waiting=" << m_startQueue.size();
        return;
    }
    launchSingleSession(serial);
}

void MirrorManager::launchSingleSession(const QString &serial)
{
    QmlVideoRenderer *renderer = m_singleRenderers.value(serial);
    if (!renderer)
        return;
    qsc::DeviceParams params = singleParams(serial);
    renderer->setAudioEnabled(params.audio);
    if (QmlVideoRenderer *grid = m_renderers.value(serial))
        renderer->primeFrom(grid);
    params.localPort = takePort(s_singlePort, kFirstSinglePort, kLastPort);
    if (params.localPort == 0)
        return;
    qInfo().noquote() << "[mirror] single start" << serial << "maxSize=" << params.maxSize << "maxFps=" << params.maxFps
                      << "audio=" << params.audio << "key=" << params.sessionKey;
    const QString key = singleKey(serial);
    m_starting.insert(key);
    if (!sessions().connectDevice(params)) {
        qWarning().noquote() << "[mirror] single connect failed:" << serial;
        startFinished(key);
    }
}

void MirrorManager::stopSingleStream(const QString &serial)
{
    if (serial.isEmpty())
        return;
    const QString key = singleKey(serial);
    if (isHost(serial)) {
        if (QPointer<qsc::IDevice> single = sessions().getDevice(key))
            single->deRegisterDeviceObserver(this);
    }
    if (isSingleStreaming(serial) || m_singleStartTimes.contains(serial)) {
        sessions().disconnectDevice(key);
        qInfo().noquote() << "[mirror] single stopped" << serial;
    }
    if (QmlVideoRenderer *renderer = m_singleRenderers.value(serial))
        renderer->setAudioEnabled(false);
    m_singleStreaming.insert(serial, false);
    m_singleStartTimes.remove(serial);
    m_singleRenderers.remove(serial);
    if (startPending(key))
        startFinished(key);
}

void MirrorManager::onDeviceConnected(bool success, const QString &key, const QString &deviceName, const QSize &size)
{
    if (const QString base = serialOfSingleKey(key); !base.isEmpty()) {
        startFinished(key);
        if (!success) {
            m_singleStreaming.insert(base, false);
            qWarning().noquote() << "[mirror] single connect failed (callback):" << base;
            return;
        }
        m_singleStreaming.insert(base, true);
        QPointer<qsc::IDevice> session = sessions().getDevice(key);
        QmlVideoRenderer *renderer = m_singleRenderers.value(base);
        if (renderer && session) {
            session->registerDeviceObserver(renderer);
            qInfo().noquote() << "[mirror] single observer registered" << base << "frame=" << size;
        }
        if (isHost(base) && session) {
            session->registerDeviceObserver(this);
            qInfo().noquote() << "[group] host observer registered on single stream (late)" << base;
        }
        return;
    }

    // Its place goes to the next waiting start, whatever became of this one.
    startFinished(key);
    QmlDevice *device = m_deviceList->getBySerial(key);
    if (!device)
        return;
    if (!success) {
        setSwitching(key, false);
        // A phone whose adb server went away meanwhile stays offline.
        if (device->deviceState() != QmlDevice::Offline)
            device->setDeviceState(QmlDevice::Connected);
        qWarning().noquote() << "[mirror] connect failed (callback):" << key;
        // A start the user stopped did not fail.
        if (!m_stoppedByUser.contains(key))
            noteFailedStart(device, QmlDevice::StartFailed);
        return;
    }
    const qint64 connectedAt = m_clock.elapsed();
    m_mirroring.insert(key, true);
    m_connectedTimes.insert(key, connectedAt);
    ++m_sessionCounts[key];
    const ThumbnailPolicy::Quality quality = m_launchedQuality.value(key, ThumbnailPolicy::GridQuality);
    m_thumbs.noteRunning(key, quality);
    m_switching.remove(key);
    if (QmlVideoRenderer *renderer = m_renderers.value(key))
        renderer->setStreamQuality(quality == ThumbnailPolicy::Thumbnail, false);
    startHealth(key);
    if (m_backoff.contains(key)) {
        // Recovered once this session outlives kQuickFailMs: then the tile
        // and the next wait forget the failures. One that ends sooner is
        // one more failure in the same row.
        QTimer::singleShot(kQuickFailMs, this, [this, key, connectedAt] {
            if (isMirroring(key) && m_connectedTimes.value(key, -1) == connectedAt && m_backoff.contains(key)) {
                qInfo().noquote() << "[mirror]" << key << "mirrors again; failures forgotten";
                clearBackoff(key);
            }
        });
    }
    device->setDeviceState(QmlDevice::Mirroring);
    if (!deviceName.isEmpty() && deviceName != key)
        device->setAutoName(deviceName);
    QPointer<qsc::IDevice> session = sessions().getDevice(key);
    if (QmlVideoRenderer *renderer = m_renderers.value(key); renderer && session) {
        session->registerDeviceObserver(renderer);
        qInfo().noquote() << "[mirror] observer registered for" << key << "frame=" << size;
    }
    if (device->hostControl())
        setHost(key);
    releaseHeldInput(key, session.data());
    // A window asked for this phone before it mirrored, or its session restarted under an open window.
    if (device->singleWindow())
        startSingleStream(key);
}

void MirrorManager::onDeviceDisconnected(const QString &key)
{
    if (const QString base = serialOfSingleKey(key); !base.isEmpty()) {
        m_singleStreaming.insert(base, false);
        m_singleStartTimes.remove(base);
        if (m_singleRenderers.contains(base) && !m_singleRenderers.value(base))
            m_singleRenderers.remove(base);
        qInfo().noquote() << "[mirror] single device disconnected" << base;
        if (startPending(key))
            startFinished(key);
        return;
    }
    // The console's own stops forget the connection time first.
    const bool endedAtOnce = m_connectedTimes.contains(key)
                             && m_clock.elapsed() - m_connectedTimes.value(key) < kQuickFailMs;
    m_mirroring.insert(key, false);
    m_connectedTimes.remove(key);
    QmlDevice *device = m_deviceList->getBySerial(key);
    // A restart at another quality is the console's own: it neither clears
    // nor adds to the phone's failures, and the host stays the host.
    const bool switching = m_switching.contains(key);
    if (device && !endedAtOnce && !switching && m_backoff.contains(key))
        clearBackoff(key);
    if (isHost(key)) {
        if (device && !switching)
            device->setHostControl(false);
        setHost(QString());
    }
    // The phone's own end, not a restart at another quality: the picture goes.
    if (!switching) {
        if (QmlVideoRenderer *renderer = m_renderers.value(key))
            renderer->setStreamQuality(false, false);
    }
    // A session that ended with its adb server (the phone already shows offline) leaves it offline.
    if (device && device->deviceState() != QmlDevice::Offline)
        device->setDeviceState(QmlDevice::Connected);
    if (m_renderers.contains(key) && !m_renderers.value(key))
        m_renderers.remove(key);
    m_startAttemptTimes.remove(key);
    startFinished(key);
    qInfo().noquote() << "[mirror] device disconnected" << key;
    if (device && endedAtOnce)
        noteFailedStart(device, QmlDevice::EndedAtOnce);
}

qint64 MirrorManager::backoffDelayMs(int failures)
{
    // One failure may be bad luck (a cable moved): the next start goes as usual.
    if (failures < 2)
        return 0;
    qint64 delay = kBackoffFirstMs;
    for (int i = 2; i < failures && delay < kBackoffMaxMs; ++i)
        delay *= 2;
    return qMin(delay, kBackoffMaxMs);
}

void MirrorManager::noteFailedStart(QmlDevice *device, int kind)
{
    const QString serial = device->serial();
    Backoff &b = m_backoff[serial];
    ++b.failures;
    const qint64 delay = backoffDelayMs(b.failures);
    b.retryAt = m_clock.elapsed() + delay;
    if (!b.stateWatch) {
        // A phone that leaves adb and comes back is worth a try at once.
        b.stateWatch = connect(device, &QmlDevice::deviceStateChanged, this, [this, device, serial] {
            const int state = device->deviceState();
            if (state == QmlDevice::Offline || state == QmlDevice::Unknown || state == QmlDevice::Unauthorized)
                clearBackoff(serial);
        });
        // Its row is going: nothing of the device may be touched now.
        b.goneWatch = connect(device, &QObject::destroyed, this, [this, serial] { m_backoff.remove(serial); });
    }
    if (delay == 0)
        return;
    device->setMirrorFailure(b.failures, kind);
    qWarning().noquote() << "[mirror]" << serial << (kind == QmlDevice::StartFailed ? "did not start" : "ended at once")
                         << b.failures << "times in a row; next automatic start in" << delay / 1000 << "s";
}

void MirrorManager::clearBackoff(const QString &serial)
{
    const Backoff b = m_backoff.take(serial);
    QObject::disconnect(b.stateWatch);
    QObject::disconnect(b.goneWatch);
    if (QmlDevice *device = m_deviceList->getBySerial(serial))
        device->setMirrorFailure(0, QmlDevice::NoMirrorFailure);
}

void MirrorManager::restartMirrorsWithNewConfig()
{
    const qint64 now = m_clock.elapsed();
    QStringList stable;
    for (auto it = m_mirroring.cbegin(); it != m_mirroring.cend(); ++it) {
        if (!it.value())
            continue;
        if (!m_connectedTimes.contains(it.key()) || now - m_connectedTimes.value(it.key()) >= kJustConnectedMs) {
            stable << it.key();
        } else {
            qInfo().noquote() << "[mirror] config changed, skip just-connected" << it.key()
                              << "age=" << now - m_connectedTimes.value(it.key()) << "ms (already using latest config)";
        }
    }
    if (stable.isEmpty()) {
        qInfo("[mirror] config changed, no stable mirror to restart");
        return;
    }
    qInfo().noquote() << "[mirror] config changed, restarting" << stable.size() << "mirrors";
    restartSerials(stable);
}

void MirrorManager::restartMirrorsForDevices(const QStringList &serials)
{
    QStringList mirrored;
    for (const QString &serial : serials) {
        if (isMirroring(serial))
            mirrored << serial;
    }
    if (mirrored.isEmpty())
        return;
    qInfo().noquote() << "[mirror] orientation changed, restarting" << mirrored.size() << "mirrors";
    restartSerials(mirrored);
}

void MirrorManager::endSessionForRestart(const QString &serial)
{
    // Forgotten before the session goes: its end is reported at once, and a
    // remembered start time would count the restart as a session that failed.
    m_mirroring.insert(serial, false);
    m_connectedTimes.remove(serial);
    m_startAttemptTimes.remove(serial);
    sessions().disconnectDevice(serial);
    if (QmlDevice *device = m_deviceList->getBySerial(serial))
        device->setDeviceState(QmlDevice::Connected);
    startFinished(serial);
}

void MirrorManager::restartSerials(const QStringList &serials)
{
    for (const QString &serial : serials) {
        stopSingleStream(serial);
        endSessionForRestart(serial);
    }
    QTimer::singleShot(kRestartDelayMs, this, [this, serials] {
        for (const QString &serial : serials) {
            m_startAttemptTimes.remove(serial);
            startMirror(serial, false);
            QmlDevice *device = m_deviceList->getBySerial(serial);
            if (device && device->singleWindow())
                QTimer::singleShot(kSingleRestartDelayMs, this, [this, serial] { startSingleStream(serial); });
        }
    });
}

QImage MirrorManager::currentFrame(const QString &serial) const
{
    QmlVideoRenderer *renderer = m_renderers.value(serial);
    return renderer ? renderer->currentImage() : QImage();
}

void MirrorManager::setHost(const QString &serial)
{
    const QString newHost = isMirroring(serial) ? serial : QString();
    if (newHost == m_hostSerial)
        return;
    if (!m_hostSerial.isEmpty())
        setHostObserverOn(m_hostSerial, false);
    m_hostSerial = newHost;
    if (!newHost.isEmpty()) {
        setHostObserverOn(newHost, true);
        qInfo().noquote() << "[group] host observer registered on" << newHost;
    }
    qInfo().noquote() << "[group] host set to" << newHost;
}

void MirrorManager::setHostObserverOn(const QString &serial, bool on)
{
    if (serial.isEmpty())
        return;
    if (QPointer<qsc::IDevice> session = sessions().getDevice(serial)) {
        if (on)
            session->registerDeviceObserver(this);
        else
            session->deRegisterDeviceObserver(this);
    }
    if (isSingleStreaming(serial)) {
        if (QPointer<qsc::IDevice> single = sessions().getDevice(singleKey(serial))) {
            if (on)
                single->registerDeviceObserver(this);
            else
                single->deRegisterDeviceObserver(this);
            qInfo().noquote() << "[group] host observer on single stream" << (on ? "registered" : "removed") << serial;
        }
    }
}

QStringList MirrorManager::broadcastTargets() const
{
    QStringList targets;
    if (m_hostSerial.isEmpty())
        return targets;
    for (auto it = m_mirroring.cbegin(); it != m_mirroring.cend(); ++it) {
        // A phone between the two sessions of a quality restart still takes
        // input (held until its new session is up).
        if ((!it.value() && !m_switching.contains(it.key())) || it.key() == m_hostSerial)
            continue;
        QmlDevice *device = m_deviceList->getBySerial(it.key());
        if (device && device->select())
            targets << it.key();
    }
    return targets;
}

QSize MirrorManager::frameSizeOf(const QString &serial) const
{
    QmlVideoRenderer *renderer = m_renderers.value(serial);
    if (renderer && renderer->frameSize().isValid() && !renderer->frameSize().isEmpty())
        return renderer->frameSize();
    return kDefaultFrameSize;
}

int broadcastDelayMs()
{
    static bool cachedEnabled = false;
    static int cachedBegin = 0;
    static int cachedEnd = 300;
    static QElapsedTimer cacheClock;
    if (!cacheClock.isValid() || cacheClock.elapsed() > 2000) {
        cachedEnabled = varelConfig("delayControl", false).toBool();
        cachedBegin = varelConfig("delayControlRangeBegin", 0).toInt();
        cachedEnd = varelConfig("delayControlRangeEnd", 300).toInt();
        cacheClock.start();
    }
    if (!cachedEnabled || cachedEnd < 1)
        return 0;
    if (cachedBegin < 0)
        cachedBegin = 0;
    if (cachedEnd < cachedBegin)
        cachedEnd = cachedBegin;
    return cachedBegin + int(QRandomGenerator::global()->bounded(quint32(cachedEnd - cachedBegin) + 1u));
}

void MirrorManager::dispatchBroadcastEvent(int delay, const QEvent *event, std::function<void(QEvent *)> action)
{
    if (!event)
        return;
    QEvent *copy = copyEvent(event);
    if (!copy)
        return;
    // Each host event draws its own delay; a later event must still not reach
    // the targets before an earlier one (a release before its press would
    // leave a finger down on every target).
    const qint64 now = m_clock.elapsed();
    const qint64 deliverAt = qMax(now + qMax(delay, 0), m_lastDeliveryAt);
    if (deliverAt <= now) {
        action(copy);
        delete copy;
        return;
    }
    m_lastDeliveryAt = deliverAt;
    QTimer::singleShot(int(deliverAt - now), Qt::PreciseTimer, this, [copy, action = std::move(action)] {
        action(copy);
        delete copy;
    });
}

template <typename F> void MirrorManager::forEachTarget(F &&f)
{
    for (const QString &target : broadcastTargets())
        deliverOrHold(target, f);
}

void MirrorManager::deliverOrHold(const QString &target, std::function<void(qsc::IDevice *)> action)
{
    // A phone switching quality has no session that takes input (the new one
    // is not connected yet): its input waits rather than being lost.
    if (m_switching.contains(target)) {
        QList<std::function<void(qsc::IDevice *)>> &held = m_heldInput[target];
        if (held.size() >= kMaxHeldInput) {
            qWarning().noquote() << "[group] input for" << target << "dropped: too much held during its restart";
            return;
        }
        held.append(std::move(action));
        return;
    }
    if (QPointer<qsc::IDevice> session = sessions().getDevice(target))
        action(session.data());
}

void MirrorManager::releaseHeldInput(const QString &serial, qsc::IDevice *session)
{
    const QList<std::function<void(qsc::IDevice *)>> held = m_heldInput.take(serial);
    if (held.isEmpty())
        return;
    if (!session) {
        qWarning().noquote() << "[group]" << held.size() << "input events for" << serial
                             << "dropped: its restart did not come back";
        return;
    }
    qInfo().noquote() << "[group]" << held.size() << "input events held during the restart of" << serial << "delivered";
    for (const auto &action : held)
        action(session);
}

template <typename Event, typename Deliver>
void MirrorManager::broadcastInput(const Event *from, const QSize &showSize, Deliver deliver)
{
    // Targets and the host's view size are taken now; sessions and their
    // picture sizes when the (possibly delayed) copy is delivered.
    const QStringList targets = broadcastTargets();
    if (targets.isEmpty())
        return;
    dispatchBroadcastEvent(broadcastDelayMs(), from, [this, targets, showSize, deliver](QEvent *copy) {
        // Held input outlives this copy of the event.
        std::shared_ptr<Event> kept;
        for (const QString &target : targets) {
            if (m_switching.contains(target) && !kept)
                kept = std::make_shared<Event>(*static_cast<Event *>(copy));
            Event *event = m_switching.contains(target) ? kept.get() : static_cast<Event *>(copy);
            deliverOrHold(target, [this, target, kept, event, showSize, deliver](qsc::IDevice *session) {
                deliver(session, event, frameSizeOf(target), showSize);
            });
        }
    });
}

void MirrorManager::mouseEvent(const QMouseEvent *from, const QSize &, const QSize &showSize)
{
    broadcastInput(from, showSize, [](qsc::IDevice *d, QMouseEvent *e, const QSize &f, const QSize &s) { d->mouseEvent(e, f, s); });
}

void MirrorManager::wheelEvent(const QWheelEvent *from, const QSize &, const QSize &showSize)
{
    broadcastInput(from, showSize, [](qsc::IDevice *d, QWheelEvent *e, const QSize &f, const QSize &s) { d->wheelEvent(e, f, s); });
}

void MirrorManager::keyEvent(const QKeyEvent *from, const QSize &, const QSize &showSize)
{
    broadcastInput(from, showSize, [](qsc::IDevice *d, QKeyEvent *e, const QSize &f, const QSize &s) { d->keyEvent(e, f, s); });
}

void MirrorManager::postGoBack() { forEachTarget([](qsc::IDevice *d) { d->postGoBack(); }); }
void MirrorManager::postGoHome() { forEachTarget([](qsc::IDevice *d) { d->postGoHome(); }); }
void MirrorManager::postGoMenu() { forEachTarget([](qsc::IDevice *d) { d->postGoMenu(); }); }
void MirrorManager::postAppSwitch() { forEachTarget([](qsc::IDevice *d) { d->postAppSwitch(); }); }
void MirrorManager::postPower() { forEachTarget([](qsc::IDevice *d) { d->postPower(); }); }
void MirrorManager::postVolumeUp() { forEachTarget([](qsc::IDevice *d) { d->postVolumeUp(); }); }
void MirrorManager::postVolumeDown() { forEachTarget([](qsc::IDevice *d) { d->postVolumeDown(); }); }
void MirrorManager::postTextInput(const QString &text)
{
    forEachTarget([&text](qsc::IDevice *d) { d->postTextInput(text); });
}

void MirrorManager::setLowerQualityOutOfView(bool on)
{
    if (on == m_thumbs.enabled())
        return;
    varelSettings()->setValue(QStringLiteral("VarelConfig/lowerQualityOutOfView"), on);
    m_thumbs.setEnabled(on, m_clock.elapsed());
    qInfo().noquote() << "[mirror] lower the quality of phones out of view:" << on;
    emit lowerQualityOutOfViewChanged();
    checkThumbnails();
}

void MirrorManager::setTileInView(const QString &serial, bool inView)
{
    if (serial.isEmpty() || m_inView.contains(serial) == inView)
        return;
    if (inView)
        m_inView.insert(serial);
    else
        m_inView.remove(serial);
    m_thumbs.update(serial, factsOf(serial), m_clock.elapsed());
}

bool MirrorManager::isThumbnail(const QString &serial) const
{
    return isMirroring(serial) && m_thumbs.running(serial) == ThumbnailPolicy::Thumbnail;
}

ThumbnailPolicy::Facts MirrorManager::factsOf(const QString &serial) const
{
    ThumbnailPolicy::Facts facts;
    facts.inView = m_inView.contains(serial);
    facts.host = isHost(serial);
    const QmlDevice *device = m_deviceList->getBySerial(serial);
    facts.windowOpen = device && (device->singleWindow() || device->hostControl());
    return facts;
}

void MirrorManager::checkThumbnails()
{
    const qint64 now = m_clock.elapsed();
    for (auto it = m_mirroring.cbegin(); it != m_mirroring.cend(); ++it) {
        if (it.value())
            m_thumbs.update(it.key(), factsOf(it.key()), now);
    }
    // Quality restarts take start places like any start, and leave room for
    // the phones that have no picture at all: the rest wait for a later check,
    // which drops those that moved back meanwhile.
    int places = m_maxParallelStarts - m_starting.size() - m_startQueue.size() - m_switching.size();
    for (const QString &serial : m_thumbs.due(now)) {
        if (places <= 0)
            break;
        if (!isMirroring(serial) || startPending(serial) || m_switching.contains(serial))
            continue;
        restartAtQuality(serial);
        --places;
    }
}

void MirrorManager::setSwitching(const QString &serial, bool on)
{
    if (on) {
        m_switching.insert(serial);
    } else {
        m_switching.remove(serial);
        // Ended without a new session (stopped, failed, gone).
        releaseHeldInput(serial, nullptr);
    }
    if (QmlVideoRenderer *renderer = m_renderers.value(serial))
        renderer->setStreamQuality(renderer->thumbnail(), on);
}

void MirrorManager::restartAtQuality(const QString &serial)
{
    const bool toThumbnail = m_thumbs.wanted(serial) == ThumbnailPolicy::Thumbnail;
    qInfo().noquote() << "[mirror]" << serial << (toThumbnail ? "out of view: thumbnail" : "in view: grid quality");
    setSwitching(serial, true);
    endSessionForRestart(serial);
    QTimer::singleShot(kRestartDelayMs, this, [this, serial] {
        if (!m_switching.contains(serial))
            return;
        m_startAttemptTimes.remove(serial);
        startMirror(serial, false);
        // Not started after all (stopped, gone, backing off): nothing to wait for.
        if (!startPending(serial) && !isMirroring(serial))
            setSwitching(serial, false);
    });
}

void MirrorManager::setHealthOverlay(bool on)
{
    if (on == m_healthOverlay)
        return;
    m_healthOverlay = on;
    emit healthOverlayChanged();
}

void MirrorManager::startHealth(const QString &serial)
{
    HealthBase base;
    if (QPointer<qsc::IDevice> session = sessions().getDevice(serial))
        base.totals = session->takeStreamTotals();
    base.totals.latenciesUs.clear();
    if (QmlVideoRenderer *renderer = m_renderers.value(serial))
        base.shown = renderer->framesShown();
    base.at = m_clock.elapsed();
    m_healthBase.insert(serial, base);
    m_health.remove(serial);
}

void MirrorManager::measureHealth()
{
    const qint64 now = m_clock.elapsed();
    int behind = 0;
    for (auto it = m_healthBase.begin(); it != m_healthBase.end();) {
        const QString serial = it.key();
        QPointer<qsc::IDevice> session = sessions().getDevice(serial);
        QmlVideoRenderer *renderer = m_renderers.value(serial);
        if (!isMirroring(serial) || !session) {
            if (renderer)
                renderer->setHealth({});
            m_health.remove(serial);
            it = m_healthBase.erase(it);
            continue;
        }
        HealthBase next;
        next.totals = session->takeStreamTotals();
        next.shown = renderer ? renderer->framesShown() : 0;
        next.at = now;
        StreamHealth h = StreamHealth::measure(it->totals, next.totals, it->shown, next.shown, now - it->at);
        h.restarts = restartsOf(serial);
        h.thumbnail = isThumbnail(serial);
        if (h.behind() && !h.thumbnail)
            ++behind;
        m_health.insert(serial, h);
        if (renderer)
            renderer->setHealth(h.toMap());
        next.totals.latenciesUs.clear();
        *it = next;
        ++it;
    }
    m_phonesBehind = behind;
    emit healthChanged();
}

void MirrorManager::setHealthIntervalMs(int ms)
{
    if (ms <= 0) {
        m_healthTimer.stop();
        return;
    }
    m_healthTimer.start(ms);
}
