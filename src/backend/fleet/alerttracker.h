// One phone's alerts: compares each new reading of its vitals with the
// thresholds and says when an alert starts or ends. Each alert ends only
// once the figure is clearly back (a margin past the line), so a value that
// wavers on the line does not repeat it. Time comes from the caller.
#pragma once

#include "fleet/vitals.h"

#include <QVector>

namespace fleet {

// Bits of a phone's attention flags.
enum Attention : int {
    NoAttention = 0,
    Hot = 1,
    Critical = 2, // set together with Hot
    LowBattery = 4,
    StorageLow = 8,
    BatteryWear = 16,
};

struct AlertThresholds
{
    double tempWarnC = 45;
    double tempCriticalC = 50;
    int lowLevel = 15; // at or under, not charging
    qint64 minFreeBytes = 500LL * 1024 * 1024;
    qint64 fullHoldMs = 24LL * 3600 * 1000; // at 100 % on a charger for longer
    // The settings' values (fleet* keys).
    static AlertThresholds fromSettings();
};

struct AlertEvent
{
    int kind = NoAttention; // one bit
    bool raised = false;    // false: the alert ended
    bool operator==(const AlertEvent &o) const { return kind == o.kind && raised == o.raised; }
};

class AlertTracker
{
public:
    static constexpr double kTempMarginC = 2.0;
    static constexpr int kLevelMargin = 5;
    static constexpr qint64 kFreeMarginBytes = 100LL * 1024 * 1024;
    // The level a full battery may sag to on its charger and still count as held full.
    static constexpr int kHeldFullLevel = 97;

    QVector<AlertEvent> update(const Vitals &v, const AlertThresholds &t, qint64 nowMs);
    int flags() const { return m_flags; }

private:
    void set(int kind, bool on, QVector<AlertEvent> *events);

    int m_flags = NoAttention;
    qint64 m_fullSinceMs = -1;
};

} // namespace fleet
