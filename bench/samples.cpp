// Percentiles and the paired console/bare ratio.
#include "samples.h"

#include <algorithm>

namespace bench {

Percentiles percentiles(std::vector<double> v)
{
    Percentiles p;
    if (v.empty())
        return p;
    std::sort(v.begin(), v.end());
    p.count = int(v.size());
    // Indices are floored: with 10 sorted values p50 is v[5] and p99 is v[9], the maximum.
    p.p50 = v[v.size() / 2];
    p.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    p.max = v.back();
    return p;
}

double pairedRatio(const std::vector<double> &console, const std::vector<double> &bare)
{
    std::vector<double> ratios;
    // Console slice i pairs with bare slices i and i + 1, so bare needs one more slice; extra
    // console slices are ignored and pairs with a zero value dropped.
    for (size_t i = 0; i < console.size() && i + 1 < bare.size(); ++i) {
        const double around = (bare[i] + bare[i + 1]) / 2;
        if (around > 0 && console[i] > 0)
            ratios.push_back(console[i] / around);
    }
    if (ratios.empty())
        return 0;
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    // Unlike percentiles, an even count averages the two middle ratios.
    return n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
}

} // namespace bench
