#include "fleet/vitalshistory.h"

#include <cmath>

namespace fleet {

void VitalsHistory::add(qint64 nowMs, int level, bool hasTemperature, double temperatureC)
{
    if (m_lastMs >= 0 && nowMs - m_lastMs < kGapMs && nowMs >= m_lastMs)
        return;
    if (m_baseMs < 0 || nowMs < m_lastMs) {
        // First sample, or the clock went back: a history cannot hold both.
        m_samples.clear();
        m_baseMs = nowMs;
    }
    m_lastMs = nowMs;
    const qint16 tenths =
        hasTemperature ? qint16(qBound(-32000L, std::lround(temperatureC * 10), 32000L)) : kNoTemperature;
    m_samples.push_back({qint32((nowMs - m_baseMs) / 1000), qint8(qBound(-1, level, 100)), tenths});
    while (!m_samples.empty() && (timeOf(0) < nowMs - kSpanMs || int(m_samples.size()) > kMaxSamples))
        m_samples.pop_front();
    // Keep the offsets small: once the base is a day old, move it forward.
    if (!m_samples.empty() && nowMs - m_baseMs > 2 * kSpanMs) {
        const qint32 shift = m_samples.front().secondsFromBase;
        for (Sample &s : m_samples)
            s.secondsFromBase -= shift;
        m_baseMs += qint64(shift) * 1000;
    }
}

} // namespace fleet
