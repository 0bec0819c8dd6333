/*
 * Watches the listed phones on a timer. Each tick, at one shared time, it notes phones that left
 * or returned to their USB hubs, feeds each phone's condition to the recovery ladder and runs the
 * adb steps it asks for, then starts vitals reads that are due. Reads and recovery steps run as
 * jobs on the parallel lane, and their signal handlers update per-phone state in m_phones. Each
 * reading goes through that phone's AlertTracker, whose events are logged, may stop or restart
 * mirroring, and are emitted. Every visible change raises m_revision and emits changed.
 */
#include "fleet/fleetmonitor.h"

#include "fleet/vitalsparser.h"

#include "adbprocesstarget.h"
#include "configtable.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "mirror/mirrormanager.h"
#include "operations/job.h"
#include "operations/operations.h"

#include <QDateTime>
#include <QDebug>

namespace fleet {

FleetMonitor::FleetMonitor(DeviceListModel *devices, operations::Operations *operations, QObject *parent)
    : QObject(parent)
    , m_devices(devices)
    , m_operations(operations)
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &FleetMonitor::tick);
}

FleetMonitor::~FleetMonitor() = default;

void FleetMonitor::setMirrorManager(MirrorManager *mirror)
{
    // The previous connection is dropped first, so calling this again leaves one handler; passing
    // null only disconnects.
    disconnect(m_userStartWatch);
    m_mirror = mirror;
    if (mirror)
        m_userStartWatch = connect(mirror, &MirrorManager::userStartRequested, this, [this](const QString &serial) {
            // changed is emitted only when there was a quarantine or a tried step to wipe.
            const bool was = m_ladder.quarantined(serial) || !m_ladder.tried(serial).isEmpty();
            m_ladder.clear(serial);
            if (was) {
                qInfo().noquote() << "[fleet] recovery of" << serial << "cleared by the user's start";
                ++m_revision;
                emit changed();
            }
        });
}

int FleetMonitor::needsAttentionCount() const
{
    int n = 0;
    // With no device model the count is 0.
    if (m_devices)
        for (const QmlDevice *d : m_devices->devices())
            n += d && m_ladder.quarantined(d->serial()) ? 1 : 0;
    return n;
}

int FleetMonitor::numberOf(const QString &serial) const
{
    const QmlDevice *d = m_devices ? m_devices->getBySerial(serial) : nullptr;
    // 0 stands for a serial the device list does not know.
    return d ? d->number() : 0;
}

QString FleetMonitor::recoveryText(const QString &serial) const
{
    QStringList parts;
    // Each step reads as name, time and outcome, e.g. "reboot 14:02:10 failed"; only the newest
    // step can read "running", and only while the ladder runs it.
    for (const RecoveryLadder::Tried &t : m_ladder.tried(serial)) {
        const QString at = QDateTime::fromMSecsSinceEpoch(t.atMs).toString(QStringLiteral("HH:mm:ss"));
        if (t.step == RecoveryLadder::Step::Quarantine)
            parts << QStringLiteral("quarantine %1").arg(at);
        else
            parts << QStringLiteral("%1 %2 %3")
                         .arg(RecoveryLadder::stepName(t.step), at,
                              m_ladder.running(serial) && &t == &m_ladder.tried(serial).constLast()
                                  ? QStringLiteral("running")
                              : t.ok ? QStringLiteral("done")
                                     : QStringLiteral("failed"));
    }
    return parts.join(QStringLiteral(", "));
}

int FleetMonitor::recoverySteps(const QString &serial) const
{
    int n = 0;
    // Quarantine is not an adb step, so it is not counted.
    for (const RecoveryLadder::Tried &t : m_ladder.tried(serial))
        n += t.step == RecoveryLadder::Step::Quarantine ? 0 : 1;
    return n;
}

void FleetMonitor::watchHubs(qint64 t)
{
    // A phone is present while adb lists it with a known state. Its USB path is kept so that a
    // leaver is reported with the path it had.
    QHash<QString, QString> present;
    for (const QmlDevice *d : m_devices->devices()) {
        if (d && d->adbListed() && d->deviceState() != QmlDevice::Unknown)
            present.insert(d->serial(), d->usbPath());
    }
    // Leavers are reported to the hub watch with their old path and the time; returners by serial
    // only.
    for (auto it = m_present.cbegin(); it != m_present.cend(); ++it)
        if (!present.contains(it.key()))
            m_hubs.left(it.key(), it.value(), t);
    for (auto it = present.cbegin(); it != present.cend(); ++it)
        if (!m_present.contains(it.key()))
            m_hubs.returned(it.key());
    m_present = present;
    // Each drop the hub watch reports as finished is logged with phone numbers, stored newest
    // first and emitted.
    const QVector<HubWatch::Drop> drops = m_hubs.finished(t);
    for (const HubWatch::Drop &drop : drops) {
        QStringList numbers;
        for (const QString &serial : drop.serials)
            numbers << QString::number(numberOf(serial));
        const QString at = QDateTime::fromMSecsSinceEpoch(drop.firstMs).toString(QStringLiteral("HH:mm:ss"));
        qWarning().noquote() << QStringLiteral("[fleet] hub %1: %2 phones left at %3 (%4)")
                                    .arg(drop.hub)
                                    .arg(drop.serials.size())
                                    .arg(at, numbers.join(QStringLiteral(", ")));
        m_hubDrops.prepend(QVariantMap{{"hub", drop.hub},
                                       {"count", drop.serials.size()},
                                       {"at", at},
                                       {"numbers", numbers.join(QStringLiteral(", "))},
                                       {"serials", drop.serials}});
        while (m_hubDrops.size() > kKeptHubDrops)
            m_hubDrops.removeLast();
        emit hubDropped(drop.hub, drop.serials, drop.firstMs);
    }
    if (!drops.isEmpty()) {
        ++m_revision;
        emit changed();
    }
}

void FleetMonitor::climbLadder(qint64 t)
{
    // Settings are read again every tick unless fixed ones were set, so a changed setting applies
    // from the next tick.
    m_ladder.setSettings(m_ladderSettingsFixed ? m_ladderSettings : RecoveryLadder::Settings::fromSettings());
    QSet<QString> listed;
    for (QmlDevice *d : m_devices->devices()) {
        if (!d)
            continue;
        listed.insert(d->serial());
        using C = RecoveryLadder::Condition;
        C condition = C::Healthy;
        switch (d->deviceState()) {
        case QmlDevice::Offline:
            // A phone offline but still listed by adb is Offline; one no longer listed is Gone, as
            // is an Unknown state.
            condition = d->adbListed() ? C::Offline : C::Gone;
            break;
        case QmlDevice::Unauthorized:
            condition = C::Unauthorized;
            break;
        case QmlDevice::Unknown:
            condition = C::Gone;
            break;
        default:
            // Backing off after failed starts in a row: adb answers, mirroring does not.
            if (m_mirror && m_mirror->failuresInARow(d->serial()) >= 2)
                condition = C::MirrorFailing;
            break;
        }
        // The flag is true for every phone not on USB, and it picks the disconnect-and-connect
        // form of Reconnect in runRecovery.
        m_ladder.observe(d->serial(), condition, d->connectType() != QmlDevice::USB, t);
    }
    // Serials no longer in the device list are dropped from the ladder, so a phone that returns
    // starts with a clean record.
    for (const QString &serial : m_ladder.tracked())
        if (!listed.contains(serial))
            m_ladder.forget(serial);
    const QVector<RecoveryLadder::Action> actions = m_ladder.due(t);
    for (const RecoveryLadder::Action &a : actions)
        runRecovery(a);
    if (!actions.isEmpty()) {
        ++m_revision;
        emit changed();
    }
}

void FleetMonitor::runRecovery(const RecoveryLadder::Action &action)
{
    const QString &serial = action.serial;
    const int number = numberOf(serial);
    // Quarantine runs no adb: it is logged with the steps tried so far and emitted with an empty
    // command list.
    if (action.step == RecoveryLadder::Step::Quarantine) {
        qWarning().noquote() << QStringLiteral("[fleet] phone %1 (%2) needs attention: automatic recovery stopped (%3)")
                                    .arg(number)
                                    .arg(serial, recoveryText(serial));
        emit recoveryStep(serial, number, RecoveryLadder::stepName(action.step), {});
        return;
    }
    operations::Step step;
    step.label = RecoveryLadder::stepName(action.step);
    step.timeoutMs = kReadTimeoutMs;
    // adb addresses the phone by serialOf(serial), while the unit and the log keep the listed
    // serial.
    const QString adbSerial = qsc::adbtarget::serialOf(serial);
    switch (action.step) {
    case RecoveryLadder::Step::Reconnect:
        if (action.network) {
            // adb's own transport to the phone is dropped and made again; the
            // connect runs whatever the disconnect said.
            step.args = QStringList{QStringLiteral("disconnect"), adbSerial};
            step.reported = false;
            step.then = [adbSerial, label = step.label](const QString &, bool) {
                operations::Step connect;
                connect.args = QStringList{QStringLiteral("connect"), adbSerial};
                connect.label = label;
                connect.timeoutMs = kReadTimeoutMs;
                return connect;
            };
        } else {
            step.args = QStringList{QStringLiteral("reconnect")};
        }
        break;
    case RecoveryLadder::Step::ReconnectOffline:
        step.args = QStringList{QStringLiteral("reconnect"), QStringLiteral("offline")};
        break;
    case RecoveryLadder::Step::Reboot:
        step.args = QStringList{QStringLiteral("reboot")};
        break;
    case RecoveryLadder::Step::Quarantine:
        break;
    }
    operations::Unit unit;
    unit.serial = serial;
    unit.steps = {step};
    // then is called here with empty output only to show the follow-up command in the log; the job
    // calls it again later with the real output.
    QStringList commands{step.commandLine(serial).join(QLatin1Char(' '))};
    if (step.then)
        commands << step.then(QString(), true).commandLine(serial).join(QLatin1Char(' '));
    qInfo().noquote() << QStringLiteral("[fleet] phone %1 (%2) stuck: %3")
                             .arg(number)
                             .arg(serial, commands.join(QStringLiteral("; ")));
    emit recoveryStep(serial, number, step.label, commands);
    operations::Job *job = m_operations->create(QStringLiteral("recovery"), {unit}, m_operations->parallelLane());
    connect(job, &operations::Job::unitFinished, this,
            [this, serial, number, label = step.label](int, bool ok, const QString &text) {
                qInfo().noquote() << QStringLiteral("[fleet] phone %1 (%2): %3 %4%5")
                                         .arg(number)
                                         .arg(serial, label, ok ? QStringLiteral("done") : QStringLiteral("failed"),
                                              text.trimmed().isEmpty()
                                                  ? QString()
                                                  : QStringLiteral(": ") + text.trimmed().left(200));
                // The ladder gets the outcome at the time the unit ended, not the time it started.
                m_ladder.stepFinished(serial, ok, now());
                ++m_revision;
                emit changed();
            });
    job->start();
}

void FleetMonitor::start()
{
    m_timer.start();
}

void FleetMonitor::stop()
{
    m_timer.stop();
}

qint64 FleetMonitor::intervalMs() const
{
    // An interval set on the object wins. Otherwise the setting applies, at least 10 seconds, so 5
    // gives 10000 ms.
    if (m_intervalMs > 0)
        return m_intervalMs;
    return qint64(qMax(10, config::value<int>(config::Key::FleetVitalsIntervalS))) * 1000;
}

int FleetMonitor::count(int kind) const
{
    int n = 0;
    // A phone counts when any bit of kind is set, so Hot | Critical counts each phone once.
    for (const Phone &p : m_phones)
        n += (p.alerts.flags() & kind) ? 1 : 0;
    return n;
}

const VitalsHistory *FleetMonitor::history(const QString &serial) const
{
    const auto it = m_phones.constFind(serial);
    // Null when m_phones has no entry for the serial.
    return it == m_phones.constEnd() ? nullptr : &it->history;
}

void FleetMonitor::tick()
{
    if (!m_devices || !m_operations)
        return;
    // The hub watch, the ladder and the read schedule all see the same time within one tick.
    const qint64 t = now();
    watchHubs(t);
    climbLadder(t);
    readDue(t);
}

// Phones whose reading is due, while places are free. Also run as soon as a
// reading ends, so a large farm is not held to a few readings a tick.
void FleetMonitor::readDue(qint64 t)
{
    if (!m_devices || !m_operations)
        return;
    const qint64 interval = intervalMs();
    for (QmlDevice *d : m_devices->devices()) {
        if (!d)
            continue;
        const int state = d->deviceState();
        // Only these states are asked for vitals. Any other state clears the connected-since time,
        // so the first-read delay starts over when the phone answers again.
        const bool answers =
            state == QmlDevice::Connected || state == QmlDevice::Starting || state == QmlDevice::Mirroring;
        auto it = m_phones.find(d->serial());
        if (!answers) {
            if (it != m_phones.end())
                it->seenConnectedMs = -1;
            continue;
        }
        if (it == m_phones.end())
            it = m_phones.insert(d->serial(), Phone());
        if (it->seenConnectedMs < 0)
            it->seenConnectedMs = t;
        // The shared cap is checked at each phone and read() raises it, so one pass stops starting
        // reads once kMaxInFlight are running.
        if (m_inFlight >= kMaxInFlight || it->inFlight || t - it->seenConnectedMs < kFirstReadDelayMs)
            continue;
        // The interval counts from the last attempt, not the last success, so a phone that fails
        // is asked again one interval later, not every tick.
        if (it->lastAttemptMs >= 0 && t - it->lastAttemptMs < interval)
            continue;
        read(d->serial());
    }
}

void FleetMonitor::read(const QString &serial)
{
    Phone &p = m_phones[serial];
    // inFlight and the shared count rise before the job starts and fall in finished, whatever the
    // outcome.
    p.inFlight = true;
    p.lastAttemptMs = now();
    ++m_inFlight;
    operations::Step step;
    step.args = QStringList{QStringLiteral("shell"), vitalsCommand()};
    step.label = QStringLiteral("vitals");
    step.timeoutMs = kReadTimeoutMs;
    operations::Unit unit;
    unit.serial = serial;
    unit.steps = {step};
    operations::Job *job = m_operations->create(QStringLiteral("vitals"), {unit}, m_operations->parallelLane());
    connect(job, &operations::Job::stepFinished, this,
            [this, serial](int, const operations::Step &, const QString &output, bool success) {
                if (!success) {
                    // The phone left or its shell failed; the next turn asks again.
                    qDebug().noquote() << "[fleet] vitals of" << serial << "not read:" << output.left(200);
                    return;
                }
                Vitals v = parseVitalsAnswer(output, now());
                // An answer with no level, no temperature and no free-space figure is dropped,
                // leaving the previous reading and alerts as they were.
                if (v.level < 0 && !v.hasTemperature && v.freeBytes() < 0) {
                    qInfo().noquote() << "[fleet] vitals of" << serial << "unreadable:" << output.left(200);
                    return;
                }
                takeReading(serial, v);
            });
    connect(job, &operations::Job::finished, this, [this, serial] {
        auto it = m_phones.find(serial);
        // Checking the flag keeps the shared count from being lowered twice for one phone.
        if (it != m_phones.end() && it->inFlight) {
            it->inFlight = false;
            --m_inFlight;
        }
        // Deferred to the event loop, so further reads start after this job's handlers return
        // instead of at the next tick.
        QTimer::singleShot(0, this, [this] { readDue(now()); });
    });
    job->start();
}

void FleetMonitor::takeReading(const QString &serial, const Vitals &reading)
{
    Phone &p = m_phones[serial];
    Vitals v = reading;
    // An answer without a USB path keeps the path from the previous reading.
    if (v.usbPath.isEmpty())
        v.usbPath = p.vitals.usbPath;
    p.vitals = v;
    p.history.add(v.readAtMs, v.level, v.hasTemperature, v.temperatureC);
    // Alerts are judged at the reading's own time, so the full-battery hold measures the time
    // between readings.
    const QVector<AlertEvent> events = p.alerts.update(v, AlertThresholds::fromSettings(), v.readAtMs);
    // The revision rises once per reading, before any alert handler runs; changed follows them
    // all.
    ++m_revision;
    for (const AlertEvent &e : events)
        onAlert(serial, e, v);
    emit changed();
}

QString FleetMonitor::attentionWord(int kind)
{
    // A value that is not one of these single bits gives an empty word.
    switch (kind) {
    case Hot:
        return QStringLiteral("hot");
    case Critical:
        return QStringLiteral("critically hot");
    case LowBattery:
        return QStringLiteral("battery low");
    case StorageLow:
        return QStringLiteral("storage nearly full");
    case BatteryWear:
        return QStringLiteral("held full on its charger");
    default:
        return QString();
    }
}

void FleetMonitor::onAlert(const QString &serial, const AlertEvent &e, const Vitals &v)
{
    QString figure;
    // 524287999 free bytes, for example, read as 499 MB by integer division.
    if (e.kind == Hot || e.kind == Critical)
        figure = QStringLiteral("%1 °C").arg(v.temperatureC, 0, 'f', 1);
    else if (e.kind == LowBattery || e.kind == BatteryWear)
        figure = QStringLiteral("%1 %").arg(v.level);
    else if (e.kind == StorageLow)
        figure = QStringLiteral("%1 MB").arg(v.freeBytes() / (1024 * 1024));
    const QmlDevice *d = m_devices ? m_devices->getBySerial(serial) : nullptr;
    const int number = d ? d->number() : 0;
    qInfo().noquote() << QStringLiteral("[fleet] phone %1 (%2): %3 %4 (%5)")
                             .arg(number)
                             .arg(serial, e.raised ? QStringLiteral("now") : QStringLiteral("no longer"),
                                  attentionWord(e.kind), figure);

    Phone &p = m_phones[serial];
    // A phone that is not mirroring when it turns critical is not marked, so it is not started
    // when it cools.
    if (e.kind == Critical && e.raised && config::value<bool>(config::Key::FleetStopHotMirror)) {
        MirrorManager *mirror = m_mirror;
        if (mirror && mirror->isMirroring(serial)) {
            qInfo().noquote() << "[fleet] mirroring of" << serial << "stopped until it cools";
            mirror->stopMirror(serial);
            p.heldHot = true;
        }
    } else if (e.kind == Hot && !e.raised && p.heldHot) {
        // Mirroring resumes only when Hot ends, below warning minus the margin, not when Critical
        // alone ends.
        p.heldHot = false;
        if (MirrorManager *mirror = m_mirror) {
            qInfo().noquote() << "[fleet]" << serial << "cooled down: mirroring again";
            mirror->startMirror(serial, true);
        }
    }
    emit alert(serial, number, e.kind, e.raised, figure);
}

QVariantMap FleetMonitor::vitalsOf(const QString &serial) const
{
    const auto it = m_phones.constFind(serial);
    // Empty until the phone has a reading.
    if (it == m_phones.constEnd() || !it->vitals.read())
        return {};
    const Vitals &v = it->vitals;
    QVariantMap m{{"readAt", v.readAtMs},
                  {"level", v.level},
                  {"plugged", v.plugged},
                  {"charging", v.charging},
                  {"source", v.source},
                  {"health", v.health},
                  {"dataFree", v.dataFreeBytes},
                  {"sdcardFree", v.sdcardFreeBytes},
                  {"free", v.freeBytes()},
                  {"uptime", v.uptimeS},
                  {"androidVersion", v.androidVersion},
                  {"apiLevel", v.apiLevel},
                  {"usbPath", v.usbPath},
                  {"hub", hubOf(v.usbPath)},
                  {"attention", it->alerts.flags()}};
    m.insert(QStringLiteral("temperature"), v.hasTemperature ? QVariant(v.temperatureC) : QVariant());
    return m;
}

QVariantList FleetMonitor::historyOf(const QString &serial) const
{
    QVariantList out;
    const VitalsHistory *h = history(serial);
    if (!h)
        return out;
    // Each stored point becomes a map, with temp null where no temperature was read.
    for (int i = 0; i < h->size(); ++i)
        out.append(QVariantMap{{"t", h->timeOf(i)},
                               {"level", h->levelOf(i)},
                               {"temp", h->hasTemperature(i) ? QVariant(h->temperatureOf(i)) : QVariant()}});
    return out;
}

} // namespace fleet
