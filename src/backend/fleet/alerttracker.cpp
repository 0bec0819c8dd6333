/*
 * Reads the alert thresholds from the settings and turns each vitals reading into the starts and
 * ends of one phone's alerts. The alert state is kept as bits between readings.
 */
#include "fleet/alerttracker.h"

#include "configtable.h"

namespace fleet {

AlertThresholds AlertThresholds::fromSettings()
{
    AlertThresholds t;
    t.tempWarnC = config::value<int>(config::Key::FleetTempWarnC);
    // The critical line is held at or above the warning line. Free space is clamped to at least
    // zero, so 200 MB gives 209715200 bytes. The full-hold time is at least one hour.
    t.tempCriticalC = qMax<double>(t.tempWarnC, config::value<int>(config::Key::FleetTempCriticalC));
    t.lowLevel = config::value<int>(config::Key::FleetLowBatteryPct);
    t.minFreeBytes = qint64(qMax(0, config::value<int>(config::Key::FleetMinFreeMb))) * 1024 * 1024;
    t.fullHoldMs = qint64(qMax(1, config::value<int>(config::Key::FleetFullHoldHours))) * 3600 * 1000;
    return t;
}

void AlertTracker::set(int kind, bool on, QVector<AlertEvent> *events)
{
    // Only a real change of the bit yields an event, so repeated readings on the same side produce
    // none.
    if (bool(m_flags & kind) == on)
        return;
    m_flags = on ? (m_flags | kind) : (m_flags & ~kind);
    events->append({kind, on});
}

QVector<AlertEvent> AlertTracker::update(const Vitals &v, const AlertThresholds &t, qint64 nowMs)
{
    QVector<AlertEvent> events;
    if (v.hasTemperature) {
        const double c = v.temperatureC;
        const bool hot = m_flags & Hot;
        const bool critical = m_flags & Critical;
        // With lines at 45 and 50: a reading of 51 sets Hot silently and raises Critical. 49 then
        // changes nothing, 47.9 ends Critical, and 42.9 ends Hot.
        if (c >= t.tempCriticalC) {
            // A jump straight past both lines is one crossing: the critical one.
            if (!hot)
                m_flags |= Hot;
            set(Critical, true, &events);
        } else {
            if (critical && c < t.tempCriticalC - kTempMarginC)
                set(Critical, false, &events);
            if (c >= t.tempWarnC)
                set(Hot, true, &events);
            else if (hot && c < t.tempWarnC - kTempMarginC) {
                set(Critical, false, &events);
                set(Hot, false, &events);
            }
        }
    }
    if (v.level >= 0) {
        // Between the line and line plus margin, such as 16 to 20 % with a line of 15, the alert
        // keeps its state.
        if (v.level <= t.lowLevel && !v.charging)
            set(LowBattery, true, &events);
        else if (v.charging || v.level > t.lowLevel + kLevelMargin)
            set(LowBattery, false, &events);

        // Counting starts only at 100 %. After that, the battery stays held full while plugged and
        // at 97 % or more; dropping out of that resets the start time.
        const bool heldFull = v.plugged && v.level >= (m_fullSinceMs < 0 ? 100 : kHeldFullLevel);
        if (!heldFull) {
            m_fullSinceMs = -1;
            set(BatteryWear, false, &events);
        } else {
            if (m_fullSinceMs < 0)
                m_fullSinceMs = nowMs;
            if (nowMs - m_fullSinceMs > t.fullHoldMs)
                set(BatteryWear, true, &events);
        }
    }
    const qint64 free = v.freeBytes();
    if (free >= 0) {
        // With the defaults, under 500 MB raises the alert, 600 MB or more ends it, and values in
        // between keep it.
        if (free < t.minFreeBytes)
            set(StorageLow, true, &events);
        else if (free >= t.minFreeBytes + kFreeMarginBytes)
            set(StorageLow, false, &events);
    }
    return events;
}

} // namespace fleet
