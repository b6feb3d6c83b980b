// Which peaks of two lists the IDR pairs with an oracle peak, and which
// count as reproducible: an overlap of one base is an overlap, and a peak at
// the threshold passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "idr_peaks.h"

namespace {

// 200 oracle peaks [1000 i, 1000 i + 300]; list a's partner of each ends on
// the oracle's first base, list b's starts on its last.  The first 100 are
// strong in both lists alike, the others noise.
struct Lists {
    PeakList oracle, a, b;
};

Lists touching()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> noise(0, 100);
    Lists l;
    for (int i = 0; i < 200; i++) {
        const int64_t at = 1000 * static_cast<int64_t>(i);
        const double strong = 1000.0 - i;
        l.oracle.push_back({0, at, at + 300, 1.0});
        l.a.push_back({0, at - 200, at, i < 100 ? strong : noise(random)});
        l.b.push_back({0, at + 300, at + 450, i < 100 ? strong : noise(random)});
    }
    return l;
}

TEST(IdrMatching, APartnerOverlappingByOneBaseIsMatched)
{
    const Lists l = touching();
    const OracleIdr r = oracleIdr(l.oracle, l.a, l.b, 0.05, 1);
    EXPECT_EQ(r.matched, 200u);
    EXPECT_EQ(r.a[0], 1000.0);
    EXPECT_EQ(r.b[0], 1000.0);
}

TEST(IdrMatching, APeakAtTheThresholdPasses)
{
    const Lists l = touching();
    const OracleIdr fitted = oracleIdr(l.oracle, l.a, l.b, 0.05, 1);
    std::vector<double> sorted = fitted.global;
    std::sort(sorted.begin(), sorted.end());
    const double at = sorted[50];  // an IDR one of the peaks has exactly
    const size_t expected = static_cast<size_t>(std::upper_bound(sorted.begin(), sorted.end(), at) - sorted.begin());
    EXPECT_EQ(oracleIdr(l.oracle, l.a, l.b, at, 1).passing, expected);
}

}  // namespace
