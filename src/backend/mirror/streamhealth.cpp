/*
 * Turns two snapshots of one session's running totals, taken intervalMs apart, into per-second
 * rates, latency percentiles and the flags an operator sees, and flattens the result into a map.
 * measure builds every rate with delta, so counters that fell are read as a fresh session, and
 * fills the latency fields through percentileMs.
 */
#include "mirror/streamhealth.h"

#include <algorithm>
#include <cmath>

namespace {
// Totals of a new session start again from zero.
quint64 delta(quint64 before, quint64 now)
{
    // A drop means the counters started again, so the new total is the interval's count: before
    // 500, now 120 gives 120, not an underflowed difference.
    return now >= before ? now - before : now;
}
} // namespace

bool StreamHealth::skippingBehind() const
{
    // The threshold is a tenth of the received rate but never below one skip a second: 30 fps
    // needs 3 skips/s, 5 fps needs 1.
    return valid && skippedPerSecond >= qMax(1.0, kBehindSkippedShare * receivedFps);
}

int StreamHealth::percentileMs(QVector<qint32> samplesUs, double p)
{
    if (samplesUs.isEmpty())
        return -1;
    std::sort(samplesUs.begin(), samplesUs.end());
    // Nearest rank: with 4 samples, p 0.5 picks rank 2 and p 0.95 picks ceil(3.8) = 4, the
    // largest; clamping keeps p 0 on the smallest.
    const int rank = qBound(1, int(std::ceil(qBound(0.0, p, 1.0) * samplesUs.size())), samplesUs.size());
    // Rounds half up to milliseconds: 1499 µs gives 1, 1500 gives 2.
    return int((qint64(samplesUs.at(rank - 1)) + 500) / 1000);
}

StreamHealth StreamHealth::measure(const qsc::StreamTotals &before, const qsc::StreamTotals &now, quint64 shownBefore,
                                   quint64 shownNow, qint64 intervalMs)
{
    StreamHealth h;
    // A zero or negative interval yields an invalid health, which every flag and toMap treat as
    // nothing to report.
    if (intervalMs <= 0)
        return h;
    h.valid = true;
    const double seconds = double(intervalMs) / 1000.0;
    h.receivedFps = double(delta(before.decoded, now.decoded)) / seconds;
    h.shownFps = double(delta(shownBefore, shownNow)) / seconds;
    h.skipped = now.skipped;
    h.skippedPerSecond = double(delta(before.skipped, now.skipped)) / seconds;
    h.bitRate = qint64(double(delta(before.bytes, now.bytes)) * 8.0 / seconds);
    h.latencyP50Ms = percentileMs(now.latenciesUs, 0.5);
    h.latencyP95Ms = percentileMs(now.latenciesUs, 0.95);
    h.latencyMaxMs = percentileMs(now.latenciesUs, 1.0);
    h.controlUp = now.controlUp;
    return h;
}

QVariantMap StreamHealth::toMap() const
{
    if (!valid)
        return {};
    // latencyMs carries the median; the maximum is not exported.
    return {{QStringLiteral("receivedFps"), receivedFps}, {QStringLiteral("shownFps"), shownFps},
            {QStringLiteral("skipped"), skipped},         {QStringLiteral("skippedPerSecond"), skippedPerSecond},
            {QStringLiteral("latencyMs"), latencyP50Ms},  {QStringLiteral("latencyP95Ms"), latencyP95Ms},
            {QStringLiteral("bitRate"), bitRate},         {QStringLiteral("restarts"), restarts},
            {QStringLiteral("controlUp"), controlUp},     {QStringLiteral("thumbnail"), thumbnail},
            {QStringLiteral("behind"), behind()}};
}
