/*
 * Starts, stops and restarts each phone's mirroring sessions through the IDeviceManage singleton:
 * a grid session keyed by the serial and, for an open window, a single session keyed by
 * singleKey(serial). Its connected and disconnected signals update the phone's Phone record in
 * m_phones. At most m_maxParallelStarts starts are in flight; the rest wait in m_startQueue, and
 * startFinished() frees a place and launches the next waiting start. Failed or at-once-ended
 * sessions build a back-off that delays automatic starts. Quality, settings and orientation
 * restarts end a session and start it again after a delay, with the switching flag holding group
 * input meanwhile.
 */
#include "mirror/mirrormanager.h"

#include "configtable.h"
#include "settingsstore.h"
#include "datapaths.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "mirror/tunnelports.h"
#include "render/qmlvideorenderer.h"
#include "session/idevice.h"
#include "session/idevicemanage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRandomGenerator>
#include <QSettings>
#include <QTimer>

#include <utility>

namespace {
// Used for touch mapping until a target's renderer knows its picture size.
const QSize kDefaultFrameSize(720, 1280);

qsc::IDeviceManage &sessions()
{
    return qsc::IDeviceManage::getInstance();
}
} // namespace

// GroupInput and HealthMeter get lambdas over this manager instead of copies, so each host event
// and each measurement sees the phones' current state.
MirrorManager::MirrorManager(DeviceListModel *deviceList, QObject *parent)
    : QObject(parent)
    , m_deviceList(deviceList)
    , m_ports(TunnelPorts::process())
    , m_input({[this] { return broadcastTargets(); }, [this](const QString &s) { return known(s).switching; },
               [this](const QString &s) { return frameSizeOf(s); }, &broadcastDelayMs})
    , m_health({[this](const QString &s) { return isMirroring(s); },
                [this](const QString &s) { return known(s).renderer.data(); },
                [this](const QString &s) { return restartsOf(s); },
                [this](const QString &s) { return isThumbnail(s); }})
{
    m_clock.start();
    // The session manager's signals are what move a phone from starting to mirroring and back.
    connect(&sessions(), &qsc::IDeviceManage::deviceConnected, this, &MirrorManager::onDeviceConnected);
    connect(&sessions(), &qsc::IDeviceManage::deviceDisconnected, this, &MirrorManager::onDeviceDisconnected);
    // A row's renderers go with it: its sessions must end first, or they go on
    // drawing into freed renderers (history off and the phone gone, or a
    // history row removed while its sockets were still open).
    connect(m_deviceList, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                // Rows are read before they go, so each index still names the phone being removed;
                // the size check stops a range that runs past the list.
                const QVector<QmlDevice *> devices = m_deviceList->devices();
                for (int row = first; row <= last && row < devices.size(); ++row)
                    endSessionsOf(devices.at(row)->serial());
            });
    // The setting is read once here; later changes come through setLowerQualityOutOfView().
    m_thumbs.setEnabled(config::read(config::Key::LowerQualityOutOfView).toBool(), m_clock.elapsed());
    m_thumbTimer.setInterval(kThumbnailCheckMs);
    connect(&m_thumbTimer, &QTimer::timeout, this, &MirrorManager::checkThumbnails);
    m_thumbTimer.start();
    // Each measurement is passed on as healthChanged.
    connect(&m_health, &HealthMeter::measured, this, &MirrorManager::healthChanged);
}

const MirrorManager::Phone &MirrorManager::known(const QString &serial) const
{
    // A shared empty Phone for serials never seen, so reads through known() add no record to
    // m_phones.
    static const Phone kNone;
    const auto it = m_phones.constFind(serial);
    return it == m_phones.cend() ? kNone : it.value();
}

void MirrorManager::setStarting(const QString &key, bool on)
{
    // A single-window key marks the base phone's singleStarting; a grid serial marks starting.
    // Turning a flag off never creates a record for an unknown phone.
    if (const QString base = serialOfSingleKey(key); !base.isEmpty()) {
        if (on || m_phones.contains(base))
            entry(base).singleStarting = on;
    } else if (on || m_phones.contains(key)) {
        entry(key).starting = on;
    }
}

bool MirrorManager::startPending(const QString &key) const
{
    const QString base = serialOfSingleKey(key);
    // A key is pending while its start is in flight or while it waits in the queue.
    const bool inFlight = base.isEmpty() ? known(key).starting : known(base).singleStarting;
    return inFlight || m_startQueue.contains(key);
}

int MirrorManager::startsInFlight() const
{
    int n = 0;
    // A phone can take two places at once, one for its grid start and one for its window's start.
    for (const Phone &phone : m_phones)
        n += int(phone.starting) + int(phone.singleStarting);
    return n;
}

void MirrorManager::endSessionsOf(const QString &serial)
{
    // Taken out of the queue first, so that startFinished() below cannot launch it.
    m_startQueue.removeAll(serial);
    stopSingleStream(serial);
    // connectedAt is cleared before the disconnect, so the session's end is not counted as one
    // that ended at once.
    if (isMirroring(serial) || startPending(serial)) {
        entry(serial).connectedAt = -1;
        sessions().disconnectDevice(serial);
        qInfo().noquote() << "[mirror] row removed, session ended:" << serial;
    }
    // What outlives the row: a user's stop, the last start's time, the tile's
    // view, and the back-off until the device object goes.
    if (m_phones.contains(serial)) {
        // The session's state goes; stoppedByUser, startAttemptAt, inView and the back-off stay.
        Phone &phone = entry(serial);
        phone.sessionNoted = false;
        phone.mirroring = false;
        phone.renderer = nullptr;
        phone.singleRenderer = nullptr;
        phone.switching = false;
        phone.launchedQuality = ThumbnailPolicy::GridQuality;
        phone.sessionCount = 0;
    }
    m_thumbs.forget(serial);
    m_input.forget(serial);
    m_health.forget(serial);
    // Frees any place the phone held and lets the next waiting start go.
    startFinished(serial);
}

MirrorManager::~MirrorManager() = default;

void MirrorManager::fillCommonParams(qsc::DeviceParams &params, const QString &serial) const
{
    params.serial = serial;
    params.serverLocalPath = platform::programFilePath(QStringLiteral("scrcpy-server"));
    // The setting turns the reverse tunnel off, so it is negated here.
    params.useReverse = !config::read(config::Key::CloseReverse).toBool();
    if (QmlDevice *device = m_deviceList->getBySerial(serial)) {
        params.captureOrientationLock = device->captureOrientationLock();
        params.captureOrientation = device->captureOrientation();
    }
    params.pushFilePath = config::read(config::Key::PushFilePath).toString();
    params.logLevel = QStringLiteral("warn");
    // A random session id with the top bit masked off, so the qint32 is never negative.
    params.scid = qint32(QRandomGenerator::global()->generate() & 0x7FFFFFFFu);
}

qsc::DeviceParams MirrorManager::gridParams(const QString &serial) const
{
    qsc::DeviceParams params;
    fillCommonParams(params, serial);
    // Grid sessions follow the group window's resolution, bit rate and frame rate settings.
    params.maxSize = resolutionToMaxSize(config::read(config::Key::GroupWindowResolutionRatio).toInt());
    params.bitRate = quint32(config::read(config::Key::GroupWindowBitRate).toInt());
    params.maxFps = quint32(config::read(config::Key::GroupWindowFps).toInt());
    params.closeScreen = config::read(config::Key::AutoScreenOff).toBool();
    return params;
}

qsc::DeviceParams MirrorManager::thumbnailParams(const QString &serial) const
{
    qsc::DeviceParams params = gridParams(serial);
    // The thumbnail keeps the grid's other parameters and lowers size, frame rate and bit rate,
    // decoding on one thread.
    params.maxSize = kThumbnailMaxSize;
    params.maxFps = kThumbnailFps;
    params.bitRate = kThumbnailBitRate;
    params.decoderThreads = 1;
    params.gatherFrames = true;
    params.fastDecoding = true;
    return params;
}

qsc::DeviceParams MirrorManager::singleParams(const QString &serial) const
{
    qsc::DeviceParams params;
    fillCommonParams(params, serial);
    // The key tells the session manager this is a second session of the same phone, apart from its
    // grid session.
    params.sessionKey = singleKey(serial);
    params.maxSize = resolutionToMaxSize(config::read(config::Key::SingleWindowResolutionRatio).toInt());
    int bitRate = config::read(config::Key::SingleWindowBitRate).toInt();
    // The old grid default stored here means "never chosen": windows get the better quality.
    if (bitRate == config::fallback<int>(config::Key::GroupWindowBitRate))
        bitRate = config::fallback<int>(config::Key::SingleWindowBitRate);
    params.bitRate = quint32(bitRate);
    params.maxFps = quint32(config::read(config::Key::SingleWindowFps).toInt());
    params.audio = config::read(config::Key::SingleWindowPlayAudio).toBool();
    // A window never turns the phone's screen off, whatever the grid setting says.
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
    // Emitted before any check, so even a refused start reports the request.
    if (userRequested)
        emit userStartRequested(serial);
    // A user's stop blocks automatic starts until the user starts the phone again.
    if (known(serial).stoppedByUser) {
        if (!userRequested)
            return;
        entry(serial).stoppedByUser = false;
    }
    // A user's start forgets all failures; an automatic start waits until retryAt.
    if (userRequested)
        clearBackoff(serial);
    else if (known(serial).backoff.failures > 0 && m_clock.elapsed() < known(serial).backoff.retryAt)
        return;
    // Queued starts count as well: their device already shows Starting.
    if (isMirroring(serial) || device->deviceState() == QmlDevice::Mirroring ||
        device->deviceState() == QmlDevice::Starting || startPending(serial)) {
        qInfo().noquote() << "[mirror] already mirroring/starting:" << serial;
        return;
    }
    const qint64 now = m_clock.elapsed();
    Phone &phone = entry(serial);
    // A start within kStartDebounceMs of the last attempt is ignored.
    if (phone.startAttemptAt >= 0 && now - phone.startAttemptAt < kStartDebounceMs)
        return;
    phone.startAttemptAt = now;

    auto *renderer = qobject_cast<QmlVideoRenderer *>(device->deviceRendererViewModel());
    if (!renderer) {
        qWarning().noquote() << "[mirror] renderer not ready for:" << serial;
        return;
    }
    // The renderer gets its serial before the session exists, so it is ready for the first frame.
    renderer->setSerial(serial);
    phone.renderer = renderer;
    device->setDeviceState(QmlDevice::Starting);
    // The device shows Starting while queued too, so the guard above also turns away a second
    // start of a queued phone.
    if (startsInFlight() >= m_maxParallelStarts) {
        m_startQueue.append(serial);
        qInfo().noquote() << "[mirror] start queued" << serial << "waiting=" << m_startQueue.size();
        return;
    }
    launchSession(serial);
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
    entry(serial).launchedQuality = quality;
    qsc::DeviceParams params = quality == ThumbnailPolicy::Thumbnail ? thumbnailParams(serial) : gridParams(serial);
    qInfo().noquote() << "[mirror] params" << serial << "maxSize=" << params.maxSize << "bitRate=" << params.bitRate
                      << "maxFps=" << params.maxFps << "useReverse=" << params.useReverse
                      << "closeScreen=" << params.closeScreen;
    // A port of 0 means none was free; the start then fails below.
    params.localPort = m_ports.takeGridPort();
    // Marked in flight before the connect, so that a failed connect gives its place back through
    // startFinished().
    setStarting(serial, true);
    // The outcome of a connect that was accepted comes later, in onDeviceConnected().
    const bool ok = params.localPort != 0 && sessions().connectDevice(params);
    qInfo().noquote() << "[mirror] connectDevice" << serial << "ok=" << ok;
    if (!ok) {
        device->setDeviceState(QmlDevice::Connected);
        qWarning().noquote() << "[mirror] connect failed:" << serial;
        // Gives the place back and lets the next waiting start go.
        startFinished(serial);
    }
}

void MirrorManager::startFinished(const QString &key)
{
    // Frees this key's place, then fills free places from the front of the queue.
    setStarting(key, false);
    m_startQueue.removeAll(key);
    while (startsInFlight() < m_maxParallelStarts && !m_startQueue.isEmpty()) {
        const QString next = m_startQueue.takeFirst();
        if (const QString base = serialOfSingleKey(next); !base.isEmpty()) {
            QmlDevice *device = m_deviceList->getBySerial(base);
            // A waiting window start still wanted (window open, grid mirroring, no stream yet) is
            // launched; one no longer wanted is just dropped.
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
    // Starting and pending starts count as running, so a stop also cancels them.
    const bool running =
        isMirroring(serial) || (device && device->deviceState() == QmlDevice::Starting) || startPending(serial);
    // Nothing known about the phone and nothing running: there is nothing to record.
    if (!running && !device)
        return;
    // Stopped also when it is not mirroring now (backing off, or between a
    // restart's stop and start): no automatic start may pick it up later.
    entry(serial).stoppedByUser = true;
    clearBackoff(serial);
    if (!running) {
        qInfo().noquote() << "[mirror] stopped (was not mirroring)" << serial;
        return;
    }
    stopSingleStream(serial);
    sessions().disconnectDevice(serial);
    Phone &phone = entry(serial);
    // sessionNoted with mirroring false: the session has ended, as opposed to never having
    // started.
    phone.sessionNoted = true;
    phone.mirroring = false;
    phone.connectedAt = -1;
    // Any input held for a quality restart is dropped.
    setSwitching(serial, false);
    if (device)
        device->setDeviceState(QmlDevice::Connected);
    // The freed place goes to the next waiting start.
    startFinished(serial);
    qInfo().noquote() << "[mirror] stopped" << serial;
}

void MirrorManager::stopAll()
{
    // Waiting starts go first, so that no stop hands its place to one of them.
    for (const QString &key : QStringList(m_startQueue)) {
        // Single-window keys are stopped as window starts; serials are stopped as grid sessions.
        if (serialOfSingleKey(key).isEmpty())
            stopMirror(key);
        else
            stopSingleStart(key);
    }
    QStringList serials;
    QStringList singleStarts;
    // Collected first, because stopMirror() and stopSingleStart() change m_phones.
    for (auto it = m_phones.cbegin(); it != m_phones.cend(); ++it) {
        // Phones waiting out a back-off would start again by themselves.
        if (it->starting || it->sessionNoted || it->backoff.failures > 0)
            serials << it.key();
        if (it->singleStarting)
            singleStarts << singleKey(it.key());
    }
    for (const QString &key : singleStarts)
        stopSingleStart(key);
    for (const QString &serial : serials)
        stopMirror(serial);
}

void MirrorManager::stopSingleStart(const QString &key)
{
    // Only a window start that is in flight or waiting is stopped here.
    if (!startPending(key))
        return;
    sessions().disconnectDevice(key);
    startFinished(key);
    qInfo().noquote() << "[mirror] stopped" << key;
}

void MirrorManager::startSingleStream(const QString &serial)
{
    // A phone that is not mirroring yet gets its second stream once its grid session connects.
    if (serial.isEmpty() || !isMirroring(serial) || isSingleStreaming(serial) || startPending(singleKey(serial)))
        return;
    static QElapsedTimer singleClock;
    // The window starts' debounce runs on this clock of its own; singleStartAt is on it, not on
    // m_clock.
    if (!singleClock.isValid())
        singleClock.start();
    const qint64 now = singleClock.elapsed();
    if (known(serial).singleStartAt >= 0 && now - known(serial).singleStartAt < kStartDebounceMs)
        return;

    QmlDevice *device = m_deviceList->getBySerial(serial);
    if (!device)
        return;
    auto *renderer = qobject_cast<QmlVideoRenderer *>(device->singleWindowRendererViewModel());
    if (!renderer) {
        qWarning().noquote() << "[mirror] single renderer not ready for:" << serial;
        return;
    }
    Phone &phone = entry(serial);
    phone.singleStartAt = now;
    renderer->setSerial(serial);
    // The control key ties the renderer's own input to the single session rather than the grid
    // one.
    renderer->setControlKey(singleKey(serial));
    phone.singleRenderer = renderer;
    // Windows opened for many phones at once wait their turn like grid sessions.
    if (startsInFlight() >= m_maxParallelStarts) {
        m_startQueue.append(singleKey(serial));
        qInfo().noquote() << "[mirror] single start queued" << serial << "waiting=" << m_startQueue.size();
        return;
    }
    launchSingleSession(serial);
}

void MirrorManager::launchSingleSession(const QString &serial)
{
    // Set by startSingleStream(). A waiting window start whose stream was stopped meanwhile has no
    // renderer and does nothing.
    QmlVideoRenderer *renderer = known(serial).singleRenderer;
    if (!renderer)
        return;
    qsc::DeviceParams params = singleParams(serial);
    renderer->setAudioEnabled(params.audio);
    if (QmlVideoRenderer *grid = known(serial).renderer)
        renderer->primeFrom(grid);
    params.localPort = m_ports.takeSinglePort();
    // No free window port: nothing is marked as started, so no place is taken.
    if (params.localPort == 0)
        return;
    qInfo().noquote() << "[mirror] single start" << serial << "maxSize=" << params.maxSize << "maxFps=" << params.maxFps
                      << "audio=" << params.audio << "key=" << params.sessionKey;
    const QString key = singleKey(serial);
    setStarting(key, true);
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
    // The host's input observer comes off the window's session before that session ends.
    if (isHost(serial)) {
        if (QPointer<qsc::IDevice> single = sessions().getDevice(key))
            single->deRegisterDeviceObserver(&m_input);
    }
    Phone &phone = entry(serial);
    // Disconnects only a stream that is up or has been started.
    if (phone.singleStreaming || phone.singleStartAt >= 0) {
        sessions().disconnectDevice(key);
        qInfo().noquote() << "[mirror] single stopped" << serial;
    }
    if (QmlVideoRenderer *renderer = phone.singleRenderer)
        renderer->setAudioEnabled(false);
    phone.singleStreaming = false;
    phone.singleStartAt = -1;
    phone.singleRenderer = nullptr;
    // A window start still pending gives its place back.
    if (startPending(key))
        startFinished(key);
}

void MirrorManager::onDeviceConnected(bool success, const QString &key, const QString &deviceName, const QSize &size)
{
    if (const QString base = serialOfSingleKey(key); !base.isEmpty()) {
        // The window start's place is freed first, whatever its outcome.
        startFinished(key);
        Phone &phone = entry(base);
        phone.singleStreaming = success;
        if (!success) {
            qWarning().noquote() << "[mirror] single connect failed (callback):" << base;
            return;
        }
        QPointer<qsc::IDevice> session = sessions().getDevice(key);
        QmlVideoRenderer *renderer = phone.singleRenderer;
        if (renderer && session) {
            session->registerDeviceObserver(renderer);
            qInfo().noquote() << "[mirror] single observer registered" << base << "frame=" << size;
        }
        // A host whose window stream comes up after it became host gets the input observer on that
        // stream too.
        if (isHost(base) && session) {
            session->registerDeviceObserver(&m_input);
            qInfo().noquote() << "[group] host observer registered on single stream (late)" << base;
        }
        return;
    }

    // Its place goes to the next waiting start, whatever became of this one.
    startFinished(key);
    QmlDevice *device = m_deviceList->getBySerial(key);
    if (!device)
        return;
    // A failed grid start also ends any quality restart, dropping the input held for it.
    if (!success) {
        setSwitching(key, false);
        // A phone whose adb server went away meanwhile stays offline.
        if (device->deviceState() != QmlDevice::Offline)
            device->setDeviceState(QmlDevice::Connected);
        qWarning().noquote() << "[mirror] connect failed (callback):" << key;
        // A start the user stopped did not fail.
        if (!known(key).stoppedByUser)
            noteFailedStart(device, QmlDevice::StartFailed);
        return;
    }
    // This value identifies the session: the timer below checks that it is still the same one.
    const qint64 connectedAt = m_clock.elapsed();
    Phone &phone = entry(key);
    phone.sessionNoted = true;
    phone.mirroring = true;
    phone.connectedAt = connectedAt;
    ++phone.sessionCount;
    const ThumbnailPolicy::Quality quality = phone.launchedQuality;
    // The policy learns which quality is now running, the one chosen at launch.
    m_thumbs.noteRunning(key, quality);
    phone.switching = false;
    if (QmlVideoRenderer *renderer = phone.renderer)
        renderer->setStreamQuality(quality == ThumbnailPolicy::Thumbnail, false);
    // The health meter's first look at the new session.
    m_health.start(key);
    if (phone.backoff.failures > 0) {
        // Recovered once this session outlives kQuickFailMs: then the tile
        // and the next wait forget the failures. One that ends sooner is
        // one more failure in the same row.
        QTimer::singleShot(kQuickFailMs, this, [this, key, connectedAt] {
            const Phone &now = known(key);
            // Example: a session connected at 5000 clears failures at 5000 + kQuickFailMs only if
            // connectedAt is still 5000, meaning no other session has come since.
            if (now.mirroring && now.connectedAt == connectedAt && now.backoff.failures > 0) {
                qInfo().noquote() << "[mirror]" << key << "mirrors again; failures forgotten";
                clearBackoff(key);
            }
        });
    }
    device->setDeviceState(QmlDevice::Mirroring);
    // The phone's own name replaces the automatic one only when it says more than the serial.
    if (!deviceName.isEmpty() && deviceName != key)
        device->setAutoName(deviceName);
    QPointer<qsc::IDevice> session = sessions().getDevice(key);
    if (QmlVideoRenderer *renderer = known(key).renderer; renderer && session) {
        session->registerDeviceObserver(renderer);
        qInfo().noquote() << "[mirror] observer registered for" << key << "frame=" << size;
    }
    // A phone marked for host control takes the host role again with each new session.
    if (device->hostControl())
        setHost(key);
    // Input held during a quality restart goes to the new session.
    m_input.releaseHeld(key, session.data());
    // A window asked for this phone before it mirrored, or its session restarted under an open window.
    if (device->singleWindow())
        startSingleStream(key);
}

void MirrorManager::onDeviceDisconnected(const QString &key)
{
    // A window stream's end leaves the grid session's state alone.
    if (const QString base = serialOfSingleKey(key); !base.isEmpty()) {
        Phone &phone = entry(base);
        phone.singleStreaming = false;
        phone.singleStartAt = -1;
        qInfo().noquote() << "[mirror] single device disconnected" << base;
        if (startPending(key))
            startFinished(key);
        return;
    }
    // The console's own stops forget the connection time first.
    Phone &phone = entry(key);
    // Read before connectedAt is cleared. This console's own stops clear it first, so they never
    // count; connected at 2000 and ended at 2500 counts as an early end when kQuickFailMs is above
    // 500.
    const bool endedAtOnce = phone.connectedAt >= 0 && m_clock.elapsed() - phone.connectedAt < kQuickFailMs;
    phone.sessionNoted = true;
    phone.mirroring = false;
    phone.connectedAt = -1;
    QmlDevice *device = m_deviceList->getBySerial(key);
    // A restart at another quality is the console's own: it neither clears
    // nor adds to the phone's failures, and the host stays the host.
    const bool switching = phone.switching;
    // A session that outlived kQuickFailMs clears any failures that are left.
    if (device && !endedAtOnce && !switching && phone.backoff.failures > 0)
        clearBackoff(key);
    // The host role ends with the host's session. Only an end that is not a quality restart also
    // takes away the device's host control mark.
    if (isHost(key)) {
        if (device && !switching)
            device->setHostControl(false);
        setHost(QString());
    }
    // The phone's own end, not a restart at another quality: the picture goes.
    if (!switching) {
        if (QmlVideoRenderer *renderer = phone.renderer)
            renderer->setStreamQuality(false, false);
    }
    // A session that ended with its adb server (the phone already shows offline) leaves it offline.
    if (device && device->deviceState() != QmlDevice::Offline)
        device->setDeviceState(QmlDevice::Connected);
    // Reset so that the next start is not taken for a repeat of this one.
    phone.startAttemptAt = -1;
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
    // Doubles per failure past the second, up to the cap: 2 failures wait kBackoffFirstMs, 3 twice
    // that, 4 four times, until kBackoffMaxMs.
    qint64 delay = kBackoffFirstMs;
    for (int i = 2; i < failures && delay < kBackoffMaxMs; ++i)
        delay *= 2;
    return qMin(delay, kBackoffMaxMs);
}

void MirrorManager::noteFailedStart(QmlDevice *device, int kind)
{
    const QString serial = device->serial();
    // The back-off record lives in the phone's entry, one per phone.
    Backoff &b = entry(serial).backoff;
    ++b.failures;
    const qint64 delay = backoffDelayMs(b.failures);
    b.retryAt = m_clock.elapsed() + delay;
    // The watches are made once per run of failures; clearBackoff() disconnects them, so the next
    // run connects them again.
    if (!b.stateWatch) {
        // A phone that leaves adb and comes back is worth a try at once.
        b.stateWatch = connect(device, &QmlDevice::deviceStateChanged, this, [this, device, serial] {
            const int state = device->deviceState();
            if (state == QmlDevice::Offline || state == QmlDevice::Unknown || state == QmlDevice::Unauthorized)
                clearBackoff(serial);
        });
        // Its row is going: nothing of the device may be touched now.
        b.goneWatch = connect(device, &QObject::destroyed, this, [this, serial] { entry(serial).backoff = {}; });
    }
    // A first failure waits for nothing: it is only counted, and the tile shows nothing.
    if (delay == 0)
        return;
    device->setMirrorFailure(b.failures, kind);
    qWarning().noquote() << "[mirror]" << serial << (kind == QmlDevice::StartFailed ? "did not start" : "ended at once")
                         << b.failures << "times in a row; next automatic start in" << delay / 1000 << "s";
}

void MirrorManager::clearBackoff(const QString &serial)
{
    // std::exchange resets the record and keeps the old one, whose watches are disconnected next.
    const Backoff b = std::exchange(entry(serial).backoff, {});
    QObject::disconnect(b.stateWatch);
    QObject::disconnect(b.goneWatch);
    // The tile's failure mark goes as well.
    if (QmlDevice *device = m_deviceList->getBySerial(serial))
        device->setMirrorFailure(0, QmlDevice::NoMirrorFailure);
}

void MirrorManager::restartMirrorsWithNewConfig()
{
    const qint64 now = m_clock.elapsed();
    QStringList stable;
    for (auto it = m_phones.cbegin(); it != m_phones.cend(); ++it) {
        if (!it->mirroring)
            continue;
        // A session younger than kJustConnectedMs started after the change and already uses it; a
        // session with no start time counts as stable.
        if (it->connectedAt < 0 || now - it->connectedAt >= kJustConnectedMs) {
            stable << it.key();
        } else {
            qInfo().noquote() << "[mirror] config changed, skip just-connected" << it.key()
                              << "age=" << now - it->connectedAt << "ms (already using latest config)";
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
    Phone &phone = entry(serial);
    // These flags change before the disconnect; the existing comment above gives why.
    phone.sessionNoted = true;
    phone.mirroring = false;
    phone.connectedAt = -1;
    phone.startAttemptAt = -1;
    sessions().disconnectDevice(serial);
    // The device shows Connected at once, rather than waiting for the disconnect signal.
    if (QmlDevice *device = m_deviceList->getBySerial(serial))
        device->setDeviceState(QmlDevice::Connected);
    // The freed place goes to the next waiting start.
    startFinished(serial);
}

void MirrorManager::restartSerials(const QStringList &serials)
{
    // All sessions end first, and they start again together after kRestartDelayMs.
    for (const QString &serial : serials) {
        stopSingleStream(serial);
        endSessionForRestart(serial);
    }
    QTimer::singleShot(kRestartDelayMs, this, [this, serials] {
        for (const QString &serial : serials) {
            // Cleared so the debounce does not take the restart for a repeated start.
            entry(serial).startAttemptAt = -1;
            // An automatic start: a user's stop or a back-off set during the delay still wins.
            startMirror(serial, false);
            QmlDevice *device = m_deviceList->getBySerial(serial);
            // startSingleStream() returns while the grid is not mirroring yet; onDeviceConnected()
            // then starts the window's stream itself.
            if (device && device->singleWindow())
                QTimer::singleShot(kSingleRestartDelayMs, this, [this, serial] { startSingleStream(serial); });
        }
    });
}

QImage MirrorManager::currentFrame(const QString &serial) const
{
    QmlVideoRenderer *renderer = known(serial).renderer;
    return renderer ? renderer->currentImage() : QImage();
}

void MirrorManager::setHost(const QString &serial)
{
    // Only a mirroring phone can be host; any other serial clears the host.
    const QString newHost = isMirroring(serial) ? serial : QString();
    if (newHost == m_hostSerial)
        return;
    // The input observer moves from the old host's sessions to the new one's.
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
            session->registerDeviceObserver(&m_input);
        else
            session->deRegisterDeviceObserver(&m_input);
    }
    // The window's stream also repeats the host's input when one is up.
    if (isSingleStreaming(serial)) {
        if (QPointer<qsc::IDevice> single = sessions().getDevice(singleKey(serial))) {
            if (on)
                single->registerDeviceObserver(&m_input);
            else
                single->deRegisterDeviceObserver(&m_input);
            qInfo().noquote() << "[group] host observer on single stream" << (on ? "registered" : "removed") << serial;
        }
    }
}

QStringList MirrorManager::broadcastTargets() const
{
    QStringList targets;
    if (m_hostSerial.isEmpty())
        return targets;
    for (auto it = m_phones.cbegin(); it != m_phones.cend(); ++it) {
        // A phone between the two sessions of a quality restart still takes
        // input (held until its new session is up).
        if (!it->sessionNoted || (!it->mirroring && !it->switching) || it.key() == m_hostSerial)
            continue;
        QmlDevice *device = m_deviceList->getBySerial(it.key());
        if (device && device->select())
            targets << it.key();
    }
    return targets;
}

QSize MirrorManager::frameSizeOf(const QString &serial) const
{
    QmlVideoRenderer *renderer = known(serial).renderer;
    // Falls back to the default while the renderer has no valid picture size.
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
    // Settings are read again at most every 2 seconds.
    if (!cacheClock.isValid() || cacheClock.elapsed() > 2000) {
        cachedEnabled = config::read(config::Key::DelayControl).toBool();
        cachedBegin = config::read(config::Key::DelayControlRangeBegin).toInt();
        cachedEnd = config::read(config::Key::DelayControlRangeEnd).toInt();
        cacheClock.start();
    }
    // Off, or a range ending below 1, means no delay.
    if (!cachedEnabled || cachedEnd < 1)
        return 0;
    if (cachedBegin < 0)
        cachedBegin = 0;
    if (cachedEnd < cachedBegin)
        cachedEnd = cachedBegin;
    // Drawn uniformly from begin to end inclusive: 100 to 300 gives any of 201 values.
    return cachedBegin + int(QRandomGenerator::global()->bounded(quint32(cachedEnd - cachedBegin) + 1u));
}

void MirrorManager::setLowerQualityOutOfView(bool on)
{
    if (on == m_thumbs.enabled())
        return;
    // Stored, so the choice is kept on the next launch.
    varelSettings()->setValue(QStringLiteral("VarelConfig/lowerQualityOutOfView"), on);
    m_thumbs.setEnabled(on, m_clock.elapsed());
    qInfo().noquote() << "[mirror] lower the quality of phones out of view:" << on;
    emit lowerQualityOutOfViewChanged();
    // Applied at once rather than at the next timer tick.
    checkThumbnails();
}

void MirrorManager::setTileInView(const QString &serial, bool inView)
{
    if (serial.isEmpty() || known(serial).inView == inView)
        return;
    entry(serial).inView = inView;
    m_thumbs.update(serial, factsOf(serial), m_clock.elapsed());
}

void MirrorManager::setInUse(const QString &serial, bool inUse)
{
    if (serial.isEmpty() || known(serial).inUse == inUse)
        return;
    entry(serial).inUse = inUse;
    m_thumbs.update(serial, factsOf(serial), m_clock.elapsed());
}

bool MirrorManager::isThumbnail(const QString &serial) const
{
    return isMirroring(serial) && m_thumbs.running(serial) == ThumbnailPolicy::Thumbnail;
}

ThumbnailPolicy::Facts MirrorManager::factsOf(const QString &serial) const
{
    ThumbnailPolicy::Facts facts;
    facts.inView = known(serial).inView;
    facts.host = isHost(serial);
    const QmlDevice *device = m_deviceList->getBySerial(serial);
    // A phone counts as in a window when its single window is open, when it has host control, or
    // when it is in use.
    facts.windowOpen = (device && (device->singleWindow() || device->hostControl())) || known(serial).inUse;
    return facts;
}

void MirrorManager::checkThumbnails()
{
    const qint64 now = m_clock.elapsed();
    int switching = 0;
    for (auto it = m_phones.cbegin(); it != m_phones.cend(); ++it) {
        if (it->mirroring)
            m_thumbs.update(it.key(), factsOf(it.key()), now);
        // Switching phones each take a start place of their own.
        switching += int(it->switching);
    }
    // Quality restarts take start places like any start, and leave room for
    // the phones that have no picture at all: the rest wait for a later check,
    // which drops those that moved back meanwhile.
    int places = m_maxParallelStarts - startsInFlight() - m_startQueue.size() - switching;
    // Example: 4 parallel starts, with 1 in flight, 1 queued and 1 switching, leave one place, so
    // one due phone restarts now and the rest wait for a later check.
    for (const QString &serial : m_thumbs.due(now)) {
        if (places <= 0)
            break;
        if (!isMirroring(serial) || startPending(serial) || known(serial).switching)
            continue;
        restartAtQuality(serial);
        --places;
    }
}

void MirrorManager::setSwitching(const QString &serial, bool on)
{
    // Turning it off never creates a record for an unknown phone.
    if (on || m_phones.contains(serial))
        entry(serial).switching = on;
    // Ended without a new session (stopped, failed, gone).
    if (!on)
        m_input.releaseHeld(serial, nullptr);
    // The tile keeps its current quality and shows whether a switch is under way.
    if (QmlVideoRenderer *renderer = known(serial).renderer)
        renderer->setStreamQuality(renderer->thumbnail(), on);
}

void MirrorManager::restartAtQuality(const QString &serial)
{
    // The direction is decided now, from what the policy wants.
    const bool toThumbnail = m_thumbs.wanted(serial) == ThumbnailPolicy::Thumbnail;
    qInfo().noquote() << "[mirror]" << serial << (toThumbnail ? "out of view: thumbnail" : "in view: grid quality");
    setSwitching(serial, true);
    endSessionForRestart(serial);
    QTimer::singleShot(kRestartDelayMs, this, [this, serial] {
        // A stop, failure or end during the delay has already cleared switching, so there is
        // nothing to start.
        if (!known(serial).switching)
            return;
        entry(serial).startAttemptAt = -1;
        startMirror(serial, false);
        // Not started after all (stopped, gone, backing off): nothing to wait for.
        if (!startPending(serial) && !isMirroring(serial))
            setSwitching(serial, false);
    });
}

void MirrorManager::setHealthOverlay(bool on)
{
    // Only a real change emits healthOverlayChanged.
    if (on == m_healthOverlay)
        return;
    m_healthOverlay = on;
    emit healthOverlayChanged();
}
