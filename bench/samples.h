// Summaries of measured samples: percentiles, a figure per frame, and the
// ratio of console slices to the bare slices beside them.
#pragma once

#include <vector>

namespace bench {

struct Percentiles
{
    double p50 = 0, p99 = 0, max = 0;
    int count = 0;
};

Percentiles percentiles(std::vector<double> v);

// `total` shared over `frames`; 0 when there were none.
inline double perFrame(double total, long frames)
{
    return frames > 0 ? total / double(frames) : 0;
}

// Each console slice against the mean of the bare slices on either side of
// it; the median of those. A burst of the machine's slowness then moves one
// pair, not the figure.
double pairedRatio(const std::vector<double> &console, const std::vector<double> &bare);

} // namespace bench
