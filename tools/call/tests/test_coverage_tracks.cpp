// The coverage tracks against coverage counted base by base: the ChIP
// fragments over each base, and the expected ChIP from the control windows
// around each base, both computed here the slow way, on contigs short enough
// that every base lies near an end and long enough to have a middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "coverage_tracks.h"
#include "evidence.h"
#include "self_background.h"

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

// P(X >= k) for X Poisson(lambda), the upper terms summed one by one.
double poissonUpper(int64_t k, double lambda)
{
    long double sum = 0;
    for (int64_t i = k; i < k + 120; i++) sum += std::exp(-lambda + i * std::log(lambda) - std::lgamma(i + 1.0L));
    return static_cast<double>(sum);
}

// Each derived track base by base from its definition, on the pileup and
// expected counted here: the fold enrichment with its pseudocount on the
// smaller library's depth (a ChIP deeper and one shallower than its
// control), -log10 of the Poisson tail, and both per million fragments.
TEST(CoverageTracks, DerivedTracksFollowThePileupAndTheExpectedAtEachBase)
{
    constexpr int64_t LENGTH = 20000;
    constexpr double FRAGMENTS = 12345;
    ContigReads chip, control;
    chip.all = randomStarts(300, LENGTH, 5);
    for (int32_t i = 0; i < 40; i++) chip.all.push_back(7000 + i % 9);  // a site, high above the control
    std::sort(chip.all.begin(), chip.all.end());
    control.all = randomStarts(200, LENGTH, 6);
    const std::vector<TrackKind> kinds = trackKindsNamed("all");
    ASSERT_EQ(kinds.size(), 6u);
    for (double ratio : {1.7, 0.6}) {
        TrackScales scales;
        scales.background.library_ratio = ratio;
        scales.background.control_density = 0.002;
        scales.chip_fragments = FRAGMENTS;
        const auto tracks = contigTracks(kinds, chip, control, scales, L, LENGTH);
        ASSERT_EQ(tracks.size(), kinds.size());
        std::vector<std::vector<double>> got;
        for (const auto& runs : tracks) got.push_back(perBase(runs, LENGTH));
        const std::vector<double> expected = perBase(expectedPileup(control, scales.background, L, LENGTH), LENGTH);
        const double depth = std::min(1.0, 1 / ratio);  // the smaller library's
        for (int64_t x = 0; x < LENGTH; x++) {
            const auto k = std::count_if(chip.all.begin(), chip.all.end(), [&](int32_t s) { return s <= x && x < s + L; });
            const double lambda = expected[static_cast<size_t>(x)];
            const double want[] = {double(k), lambda, (k * depth + 1) / (lambda * depth + 1),
                                   -std::log10(poissonUpper(k, lambda)), k * 1e6 / FRAGMENTS, lambda * 1e6 / FRAGMENTS};
            for (size_t i = 0; i < kinds.size(); i++)
                ASSERT_NEAR(got[i][static_cast<size_t>(x)], want[i], 1e-5 * std::max(1.0, want[i]))
                    << "track " << i << ", library ratio " << ratio << ", base " << x << ", pileup " << k;
        }
    }
}

// Without a control the expected at each base is the ChIP's own background
// of the base's fragment span, never below the genome-wide density: the
// track, written only where that may change, holds it at every base.
TEST(CoverageTracks, WithoutAControlTheExpectedIsTheChipsOwnBackground)
{
    constexpr int64_t LENGTH = 130000;  // a middle farther than the widest flank from both ends
    ContigReads chip;
    chip.all = randomStarts(1500, LENGTH, 8);
    for (int32_t i = 0; i < 60; i++) chip.all.push_back(40000 + i % 13);  // a site: its own span is left out
    for (int32_t i = 0; i < 3000; i++) chip.all.push_back(70000 + i * 10);  // a gain of 30 kb
    std::sort(chip.all.begin(), chip.all.end());
    TrackScales scales;
    scales.self_background = true;
    scales.background.control_density = 0.004;
    const auto tracks = contigTracks({TrackKind::ControlExpected}, chip, ContigReads{}, scales, L, LENGTH);
    const std::vector<double> got = perBase(tracks.at(0), LENGTH);
    const SelfBackground own(chip, LENGTH, L);
    for (int64_t x = 0; x < LENGTH; x++) {
        const double expected = std::max(own.expected(x - L + 1, x, L), scales.background.control_density * L);
        ASSERT_NEAR(got[static_cast<size_t>(x)], expected, 1e-6 * expected) << "base " << x;
    }
}

TEST(CoverageTracks, NoReadsNoRuns)
{
    EXPECT_TRUE(fragmentPileup({}, L, 1000).empty());
    ContigReads none;
    EXPECT_TRUE(expectedPileup(none, Background{}, L, 1000).empty()) << "no control and no density: no coverage";
    ContigReads chip;
    chip.all = {100, 100, 400};
    EXPECT_TRUE(contigTracks({TrackKind::MinusLog10P}, chip, none, TrackScales{}, L, 1000).at(0).empty())
        << "nothing expected: no p, not an infinite one";
}

}  // namespace
