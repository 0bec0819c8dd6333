// The grid with "Lower the quality of phones out of view" on: many replay
// phones through the real mirror manager, a few tiles in view, the rest as
// thumbnails. Measures the visible phones' health figures and the console's
// CPU beside the bare decoders for the visible streams (slices in turn), and
// a steady scroll through the whole grid.
#pragma once

#include "samples.h"

#include <QString>
#include <QtGlobal>

#include <vector>

struct StreamHealth;

namespace bench {

struct Loop;

// The console's figures over slices of one kind.
struct ThumbSlices
{
    double consoleS = 0, othersS = 0, wallS = 0; // CPU of the console process and of phonesim + adb; wall time
    double mainS = 0, demuxerS = 0;              // the session thread; the stream threads (read, parse, decode)
    long frames = 0, skipped = 0;                // the visible phones'
    long late = 0;                               // per-second p95 above one frame interval, counted per phone-second
    std::vector<double> p50s, p95s;              // the visible phones' per-second latencies
    double cores(double cpuS) const { return wallS > 0 ? cpuS / wallS : 0; }
    // One visible phone's health figures of one second; `intervalMs` is one frame's time.
    void addSecond(const StreamHealth &h, qint64 intervalMs);
};

struct ThumbGridResult
{
    int connected = 0;
    int thumbnails = 0;
    double bareCpuPerFrameMs = 0;
    double rssPerSessionKb = 0;  // growth while every phone started, over the sessions
    double rssSettledKb = 0;     // growth from then until every phone out of view streamed a thumbnail
    ThumbSlices all;             // every phone streaming
    ThumbSlices visibleAlone;    // the thumbnail phones held
    ThumbSlices thumbnailsAlone; // the visible phones held
    ThumbSlices allHeld;         // every phone held: the console's sessions, timers and listings alone
};

struct ThumbScrollResult
{
    int restarts = 0;
    double restartsPerSecond = 0;
    Percentiles gridQualityAfterS; // tile came into view → its phone streams at the grid quality again
    int neverBack = 0;
};

// scaledLoops: thumbnails get loops encoded at their size (else the file's 720x1280 frames at 1 fps).
ThumbGridResult thumbnailGrid(const QString &loopFile, const Loop &loop, int phones, int visible, double seconds,
                              int rounds, bool scaledLoops);
ThumbScrollResult thumbnailScroll(const QString &loopFile, int phones, int visible, double tilesPerSecond);

} // namespace bench
