// The coverage tracks against coverage counted base by base: the ChIP
// fragments over each base, and the expected ChIP from the control windows
// around each base, both computed here the slow way, on contigs short enough
// that every base lies near an end and long enough to have a middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "coverage_tracks.h"
#include "evidence.h"

namespace {

constexpr int L = 150;

std::vector<double> perBase(const std::vector<TrackRun>& runs, int64_t length)
{
    std::vector<double> values(static_cast<size_t>(length), 0);
    uint32_t last_end = 0;
    for (const TrackRun& r : runs) {
        EXPECT_LT(r.start, r.end);
        EXPECT_GE(r.start, last_end) << "runs overlap or go back";
        EXPECT_LE(r.end, length);
        last_end = r.end;
        for (uint32_t x = r.start; x < r.end && x < length; x++) values[x] = r.value;
    }
    return values;
}

// Fragment starts, sorted, some before the contig (reverse reads near its
// first base), some at its last bases, and copies of one start.
std::vector<int32_t> randomStarts(size_t n, int64_t length, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> at(1 - L, length - 1);
    std::vector<int32_t> starts;
    for (size_t i = 0; i < n; i++) starts.push_back(static_cast<int32_t>(at(random)));
    starts.insert(starts.end(), {1 - L, 0, static_cast<int32_t>(length - 1), 500, 500, 500});
    std::sort(starts.begin(), starts.end());
    return starts;
}

struct Case {
    const char* name;
    int64_t length;
    size_t reads;
};

class CoverageTracks : public ::testing::TestWithParam<Case> {};

TEST_P(CoverageTracks, ChipPileupIsTheFragmentsOverEachBase)
{
    const Case c = GetParam();
    const std::vector<int32_t> starts = randomStarts(c.reads, c.length, 3);
    const std::vector<double> got = perBase(fragmentPileup(starts, L, c.length), c.length);
    for (int64_t x = 0; x < c.length; x++) {
        int64_t over = std::count_if(starts.begin(), starts.end(), [&](int32_t s) { return s <= x && x < s + L; });
        ASSERT_EQ(got[static_cast<size_t>(x)], over) << "base " << x;
    }
}

TEST_P(CoverageTracks, ControlTrackIsTheExpectedChipOverEachBase)
{
    const Case c = GetParam();
    ContigReads control;
    control.all = randomStarts(c.reads, c.length, 4);
    Background b;
    b.library_ratio = 1.7;
    b.control_density = 0.5 * static_cast<double>(c.reads) / static_cast<double>(c.length);  // takes over where sparse
    const std::vector<double> got = perBase(expectedPileup(control, b, L, c.length), c.length);
    // Starts counted per position, so each window's count is a difference of sums.
    std::vector<int64_t> upto(static_cast<size_t>(c.length + L) + 1, 0);  // starts below position p - L + 1
    for (int32_t s : control.all) upto[static_cast<size_t>(s + L)]++;
    for (size_t i = 1; i < upto.size(); i++) upto[i] += upto[i - 1];
    auto count = [&](int64_t a, int64_t z) { return upto[static_cast<size_t>(z + L)] - (a + L > 0 ? upto[static_cast<size_t>(a + L - 1)] : 0); };
    for (int64_t x = 0; x < c.length; x++) {
        double densest = 0;
        for (int w : CONTROL_WIDENINGS) {
            int64_t a = std::max<int64_t>(x - L + 1 - w, 1 - L), z = std::min<int64_t>(x + w, c.length - 1);
            densest = std::max(densest, static_cast<double>(count(a, z)) * L / static_cast<double>(z - a + 1));
        }
        const double expected = b.library_ratio * std::max(densest, b.control_density * L);
        ASSERT_NEAR(got[static_cast<size_t>(x)], expected, 1e-6 * expected) << "base " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Contigs, CoverageTracks,
                         ::testing::Values(Case{"Short", 3000, 40}, Case{"WithAMiddle", 130000, 600},
                                           Case{"Dense", 60000, 5000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CoverageTracks, NoReadsNoRuns)
{
    EXPECT_TRUE(fragmentPileup({}, L, 1000).empty());
    ContigReads none;
    EXPECT_TRUE(expectedPileup(none, Background{}, L, 1000).empty()) << "no control and no density: no coverage";
}

}  // namespace
