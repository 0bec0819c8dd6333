/*
 * Keeps recovery state for each phone and turns it into actions. `observe` records a phone's
 * condition and when it became stuck. `due` picks the phones whose waits are over and moves each
 * one a step along its own ladder, under a per-minute cap for the whole farm. `stepFinished` ends
 * the running step and starts the wait before the next one. Settings come either from the fleet
 * config keys or from setSettings.
 */
#include "fleet/recoveryladder.h"

#include "configtable.h"

#include <algorithm>

namespace fleet {

RecoveryLadder::Settings RecoveryLadder::Settings::fromSettings()
{
    Settings s;
    // The minutes setting is floored at 1, so stuckAfterMs is at least 60000 ms; stepWaitMs keeps
    // its default.
    s.stuckAfterMs = qint64(qMax(1, config::value<int>(config::Key::FleetStuckMinutes))) * 60 * 1000;
    s.allowReboot = config::value<bool>(config::Key::FleetAllowReboot);
    s.stepsPerMinute = qMax(1, config::value<int>(config::Key::FleetStepsPerMinute));
    return s;
}

QString RecoveryLadder::stepName(Step step)
{
    switch (step) {
    case Step::Reconnect:
        return QStringLiteral("reconnect");
    case Step::ReconnectOffline:
        return QStringLiteral("reconnect offline");
    case Step::Reboot:
        return QStringLiteral("reboot");
    case Step::Quarantine:
        return QStringLiteral("quarantine");
    }
    return QString();
}

QVector<RecoveryLadder::Step> RecoveryLadder::ladderOf(const Phone &p) const
{
    // Example: a USB phone failing to mirror, with reboot allowed, gets reconnect, reconnect
    // offline, reboot, quarantine. An offline network phone gets only reconnect, quarantine.
    QVector<Step> steps{Step::Reconnect};
    // `adb reconnect offline` reaches phones on the adb server's own transports (USB).
    if (!p.network)
        steps << Step::ReconnectOffline;
    // Only a phone whose shell answers can be told to reboot, and only mirroring tells it apart.
    if (m_settings.allowReboot && p.condition == Condition::MirrorFailing)
        steps << Step::Reboot;
    steps << Step::Quarantine;
    return steps;
}

void RecoveryLadder::observe(const QString &serial, Condition condition, bool network, qint64 nowMs)
{
    if (condition == Condition::Healthy) {
        m_phones.remove(serial); // running steps still report; they find no phone
        return;
    }
    Phone &p = m_phones[serial];
    p.network = network;
    p.gone = condition == Condition::Gone;
    // A gone phone keeps its condition, stuck time and step index, so it resumes from there when
    // it is seen unhealthy again.
    if (p.gone)
        return;
    p.condition = condition;
    // Only the first unhealthy observation sets the stuck time, so switching between unhealthy
    // conditions does not restart the wait.
    if (p.stuckSinceMs < 0)
        p.stuckSinceMs = nowMs;
}

QVector<RecoveryLadder::Action> RecoveryLadder::due(qint64 nowMs)
{
    // Drops start times a minute old or more, so the deque holds only starts within the sliding
    // minute the cap counts.
    while (!m_recentStarts.empty() && nowMs - m_recentStarts.front() >= 60 * 1000)
        m_recentStarts.pop_front();
    QVector<QString> waiting;
    for (auto it = m_phones.cbegin(); it != m_phones.cend(); ++it) {
        const Phone &p = it.value();
        if (p.running || p.quarantined || p.gone || p.stuckSinceMs < 0)
            continue;
        if (nowMs - p.stuckSinceMs < m_settings.stuckAfterMs)
            continue;
        if (p.lastStepEndMs >= 0 && nowMs - p.lastStepEndMs < m_settings.stepWaitMs)
            continue;
        waiting << it.key();
    }
    std::sort(waiting.begin(), waiting.end(), [this](const QString &a, const QString &b) {
        // A hub that drops at once gets every phone its first step before anyone's second.
        const Phone &pa = m_phones[a];
        const Phone &pb = m_phones[b];
        if (pa.next != pb.next)
            return pa.next < pb.next;
        return pa.stuckSinceMs != pb.stuckSinceMs ? pa.stuckSinceMs < pb.stuckSinceMs : a < b;
    });
    QVector<Action> actions;
    for (const QString &serial : waiting) {
        Phone &p = m_phones[serial];
        const QVector<Step> ladder = ladderOf(p);
        // The index is clamped, so a phone whose ladder has shrunk below it (reboot turned off,
        // say) lands on the last step, quarantine.
        const Step step = ladder.at(qMin(p.next, ladder.size() - 1));
        // Quarantine skips the cap and leaves running and next unchanged. The quarantined flag
        // keeps the phone out of later due calls until observe sees it healthy or clear is called.
        if (step == Step::Quarantine) {
            p.quarantined = true;
            p.tried.append({step, nowMs, true});
            actions.append({serial, step, p.network});
            continue;
        }
        // With stepsPerMinute at 10 and ten starts in the last minute, every remaining adb step
        // waits, though phones later in the list can still be quarantined.
        if (int(m_recentStarts.size()) >= m_settings.stepsPerMinute)
            continue; // its turn comes when the minute has room again
        m_recentStarts.push_back(nowMs);
        ++m_stepsTaken;
        p.running = true;
        ++p.next;
        p.tried.append({step, nowMs, false});
        actions.append({serial, step, p.network});
    }
    return actions;
}

void RecoveryLadder::stepFinished(const QString &serial, bool ok, qint64 nowMs)
{
    auto it = m_phones.find(serial);
    // Reports for phones removed meanwhile (healthy or cleared), or with no running step, are
    // ignored.
    if (it == m_phones.end() || !it->running)
        return;
    it->running = false;
    it->lastStepEndMs = nowMs;
    if (!it->tried.isEmpty())
        it->tried.last().ok = ok;
}

void RecoveryLadder::clear(const QString &serial)
{
    m_phones.remove(serial);
}

} // namespace fleet
