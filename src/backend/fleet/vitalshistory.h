// The last 24 hours of one phone's battery level and temperature, for the
// small plot: at most one sample a minute, so a phone's history stays under
// 1441 samples of 8 bytes whatever the reading cycle.
#pragma once

#include <QtGlobal>

#include <deque>

namespace fleet {

class VitalsHistory
{
public:
    static constexpr qint64 kSpanMs = 24LL * 3600 * 1000;
    static constexpr qint64 kGapMs = 60 * 1000;
    static constexpr int kMaxSamples = int(kSpanMs / kGapMs) + 1;

    struct Sample
    {
        qint32 secondsFromBase; // seconds since the history's base time
        qint8 level;            // -1 unknown
        qint16 tenthsC;         // INT16_MIN unknown
    };

    // A reading taken at `nowMs`; one closer than kGapMs to the last kept sample is left out.
    void add(qint64 nowMs, int level, bool hasTemperature, double temperatureC);
    // Samples of the last 24 h before `nowMs`, oldest first.
    int size() const { return int(m_samples.size()); }
    qint64 timeOf(int i) const { return m_baseMs + qint64(m_samples[size_t(i)].secondsFromBase) * 1000; }
    int levelOf(int i) const { return m_samples[size_t(i)].level; }
    bool hasTemperature(int i) const { return m_samples[size_t(i)].tenthsC != kNoTemperature; }
    double temperatureOf(int i) const { return m_samples[size_t(i)].tenthsC / 10.0; }

private:
    static constexpr qint16 kNoTemperature = -32768;
    std::deque<Sample> m_samples;
    qint64 m_baseMs = -1;
    qint64 m_lastMs = -1;
};

} // namespace fleet
