// One phone's stream health over the last measuring interval, from two looks
// at its session's totals: frames received (decoded) and shown per second,
// frames skipped, packet arrival to surface latency, bit rate; plus the
// session's restarts and whether its control channel is up.
#pragma once

#include "streamtotals.h"

#include <QVariantMap>

struct StreamHealth
{
    // Behind: more than a tenth of the frames (and at least one a second)
    // replaced before the console took them, or pictures this late after
    // their packets arrived.
    static constexpr int kBehindLatencyMs = 250;
    static constexpr double kBehindSkippedShare = 0.1;

    bool valid = false;
    double receivedFps = 0;
    double shownFps = 0;
    quint64 skipped = 0; // since the session connected
    double skippedPerSecond = 0;
    int latencyP50Ms = -1; // -1: no frame in the interval
    int latencyP95Ms = -1;
    int latencyMaxMs = -1;
    qint64 bitRate = 0; // bit/s
    int restarts = 0;
    bool controlUp = false;
    bool thumbnail = false;

    bool behind() const { return skippingBehind() || latencyBehind(); }
    bool skippingBehind() const;
    bool latencyBehind() const { return valid && latencyP95Ms > kBehindLatencyMs; }
    // Something an operator should look at: behind, or no control channel.
    bool problem() const { return valid && (behind() || !controlUp); }
    QVariantMap toMap() const;

    // `before` and `now` are totals of one session `intervalMs` apart, `now`
    // carrying the latencies in between; shown* count the frames its renderer put on the surface.
    static StreamHealth measure(const qsc::StreamTotals &before, const qsc::StreamTotals &now, quint64 shownBefore,
                                quint64 shownNow, qint64 intervalMs);
    // The p-th percentile (0..1, nearest rank) of microsecond samples, in ms; -1 when empty.
    static int percentileMs(QVector<qint32> samplesUs, double p);
};
