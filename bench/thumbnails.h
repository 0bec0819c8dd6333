// The grid with "Lower the quality of phones out of view" on: many replay
// phones through the real mirror manager, a few tiles in view, the rest as
// thumbnails. Measures the visible phones' health figures and the console's
// CPU beside the bare decoders for the visible streams (slices in turn), and
// a steady scroll through the whole grid.
#pragma once

#include "samples.h"

#include <QString>

namespace bench {

struct Loop;

struct ThumbGridResult
{
    int connected = 0;
    int thumbnails = 0;
    double consoleCores = 0; // the whole console process while measured
    double othersCores = 0;  // phonesim and the adb server
    double consoleCpuPerVisibleFrameMs = 0;
    double bareCpuPerFrameMs = 0;
    long visibleFrames = 0;
    long visibleSkipped = 0;
    long visibleLate = 0;               // per-second p95 above one frame interval, counted per phone-second
    Percentiles latencyP50, latencyP95; // over the visible phones' per-second figures
};

struct ThumbScrollResult
{
    int restarts = 0;
    double restartsPerSecond = 0;
    Percentiles gridQualityAfterS; // tile came into view → its phone streams at the grid quality again
    int neverBack = 0;
};

ThumbGridResult thumbnailGrid(const QString &loopFile, const Loop &loop, int phones, int visible, double seconds,
                              int rounds);
ThumbScrollResult thumbnailScroll(const QString &loopFile, int phones, int visible, double tilesPerSecond);

} // namespace bench
