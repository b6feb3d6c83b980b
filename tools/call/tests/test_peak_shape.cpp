// The pileup's shape on small fragment sets: its levels against a count per
// base, the maxima the reads support, the parts of a region holding close
// sites, and a line per summit.
#include <gtest/gtest.h>

#include <algorithm>

#include "assay.h"
#include "peak_shape.h"
#include "read_fixtures.h"
#include "summit_calls.h"

namespace {

constexpr int L = 200;

// `n` fragment starts spread evenly over [centre - L/2 - width/2, centre - L/2 + width/2]:
// fragments whose middles lie within `width` of the site's centre.
void site(std::vector<int32_t>& starts, int centre, int n, int width)
{
    for (int i = 0; i < n; i++) starts.push_back(centre - L / 2 - width / 2 + (n > 1 ? i * width / (n - 1) : 0));
}

TEST(PileupLevels, MatchTheFragmentsCountedAtEachBase)
{
    std::vector<int32_t> starts = {-50, 0, 0, 30, 170, 199, 200, 390, 600};
    std::sort(starts.begin(), starts.end());
    const int start = 10, stop = 700;
    std::vector<Level> levels = pileupLevels(starts, start, stop, L);
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front().first, start);
    EXPECT_EQ(levels.back().last, stop);
    for (size_t i = 0; i < levels.size(); i++) {
        if (i > 0) {
            EXPECT_EQ(levels[i].first, levels[i - 1].last + 1);
            EXPECT_NE(levels[i].height, levels[i - 1].height) << "equal neighbours not joined";
        }
        for (int64_t x = levels[i].first; x <= levels[i].last; x++) {
            int64_t covering = std::count_if(starts.begin(), starts.end(), [&](int32_t s) { return s <= x && x < s + L; });
            ASSERT_EQ(levels[i].height, covering) << "at " << x;
        }
    }
}

struct MaximaCase {
    const char* what;
    int second_centre, second_n;  // the first site: 30 fragments at 1000
    size_t maxima;
};

class Maxima : public ::testing::TestWithParam<MaximaCase> {};

TEST_P(Maxima, OnlyThoseTheReadsSupport)
{
    const MaximaCase c = GetParam();
    std::vector<int32_t> starts;
    site(starts, 1000, 30, 60);
    if (c.second_n > 0) site(starts, c.second_centre, c.second_n, 60);
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(supportedMaxima(pileupLevels(starts, 500, 2000, L), LOG10_SPLIT_BOUND).size(), c.maxima) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, Maxima,
                         ::testing::Values(MaximaCase{"one site, its uneven top", 0, 0, 1},
                                           MaximaCase{"a second site as strong, 300 bp off", 1300, 30, 2},
                                           MaximaCase{"a second site of 3 fragments beside it", 1300, 3, 1},
                                           MaximaCase{"a second site within a fragment's overlap", 1100, 30, 1}));

TEST(ResolveRegion, CloseSitesPartAndEachPartHoldsItsOwnPileup)
{
    std::vector<int32_t> starts;
    site(starts, 1000, 40, 40);
    site(starts, 1450, 20, 40);
    for (int at = 400; at < 2100; at += 150) starts.push_back(at);  // background all along
    std::sort(starts.begin(), starts.end());
    // the scan's region runs from well before the first to well past the second
    std::vector<Part> parts = resolveRegion({600, 1900}, starts, L, 2);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_LT(parts[0].counted.stop, parts[1].counted.start);
    EXPECT_EQ(parts[0].counted.start, 600);
    EXPECT_EQ(parts[1].counted.stop, 1900);
    for (size_t k = 0; k < 2; k++) {
        const int centre = k == 0 ? 1000 : 1450;
        const Region& x = parts[k].extent;
        EXPECT_LE(x.start, centre);
        EXPECT_GE(x.stop, centre);
        EXPECT_LE(x.stop - x.start + 1, L + 60) << "part " << k << " follows the pileup";
        EXPECT_TRUE(x.start >= parts[k].counted.start && x.stop <= parts[k].counted.stop);
    }
}

// Nine fragments starting 10 bp apart: the pileup climbs a step every 10 bp
// to 9 over [1080, 1199] and falls a step every 10 bp from 1200.
TEST(ResolveRegion, TheExtentIsWhereThePileupHoldsItsShareOfTheHeight)
{
    std::vector<int32_t> starts;
    for (int k = 0; k < 9; k++) starts.push_back(1000 + 10 * k);
    const struct {
        int divisor;
        Region extent;
    } cases[] = {
        {2, {1040, 1239}},  // at least 5: from the fifth start to the fifth end
        {3, {1020, 1259}},  // at least 3
        {9, {1000, 1279}},  // at least 1: every base covered
    };
    for (const auto& c : cases) {
        std::vector<Part> parts = resolveRegion({900, 1400}, starts, L, c.divisor);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].extent.start, c.extent.start) << "1/" << c.divisor;
        EXPECT_EQ(parts[0].extent.stop, c.extent.stop) << "1/" << c.divisor;
    }
}

TEST(ResolveRegion, FragmentsApartPartWhereNothingCoversAndAnEmptyRegionStays)
{
    std::vector<int32_t> starts;
    site(starts, 1000, 3, 10);
    site(starts, 1500, 3, 10);
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(resolveRegion({800, 1700}, starts, L, FRAGMENT_EXTENT_DIVISOR).size(), 2u);
    std::vector<Part> empty = resolveRegion({5000, 5100}, starts, L, FRAGMENT_EXTENT_DIVISOR);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].extent.start, 5000);
    EXPECT_EQ(empty[0].extent.stop, 5100);
}

TEST(SummitCalls, ALinePerSupportedMaximumTheRegionShared)
{
    std::vector<int32_t> starts;
    site(starts, 1000, 40, 120);
    site(starts, 1250, 30, 120);  // a shallow dip between: the region does not part
    ContigReads chip = readsOf(starts);
    ASSERT_EQ(resolveRegion({800, 1400}, chip.all, L, FRAGMENT_EXTENT_DIVISOR).size(), 1u);
    Evidence e;
    e.start = e.peak_start = 800;
    e.stop = e.peak_stop = 1400;
    e.summit = 1003;
    e.summit_height = 40;
    std::vector<Evidence> lines = summitCalls(e, chip, nullptr, 100000, L, L);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].summit, 1003) << "the region's own summit kept";
    EXPECT_NEAR(lines[1].summit, 1250, 40);
    EXPECT_GT(lines[1].summit_height, 20);
    EXPECT_EQ(lines[1].peak_start, e.peak_start);
    EXPECT_EQ(lines[1].peak_stop, e.peak_stop);
    // one site: the candidate as it is
    std::vector<int32_t> one;
    site(one, 1000, 40, 40);
    EXPECT_EQ(summitCalls(e, readsOf(one), nullptr, 100000, L, L).size(), 1u);
}

// Two open sites 80 bp apart in windows of L: one maximum at that width, two
// in windows of 50 (60 at [975, 1025), 25 at [1055, 1105)), where the lesser
// summit's height is still that of the windows of L over it (60 + 25).
TEST(SummitCalls, NarrowerWindowsTellNearbySitesApart)
{
    std::vector<int32_t> starts(60, 900);
    starts.insert(starts.end(), 25, 980);
    ContigReads chip = readsOf(starts);
    Evidence e;
    e.start = e.peak_start = 850;
    e.stop = e.peak_stop = 1250;
    e.summit = 1000;
    e.summit_height = 85;
    EXPECT_EQ(summitCalls(e, chip, nullptr, 100000, L, L).size(), 1u);
    std::vector<Evidence> lines = summitCalls(e, chip, nullptr, 100000, L, 50);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].summit, 1000);
    EXPECT_EQ(lines[1].summit, 1079);
    EXPECT_EQ(lines[1].summit_height, 85);
}

}  // namespace
