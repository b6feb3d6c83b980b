// The reported summit against the tent density counted base by base, its
// ties on small fixtures, and the evidence keeping the pileup's top for the
// summit test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "contig_reads.h"
#include "evidence.h"
#include "read_fixtures.h"
#include "summit_place.h"

namespace {

constexpr int L = 100;

int64_t tentAt(const std::vector<int32_t>& starts, int64_t x)
{
    int64_t sum = 0;
    for (int32_t s : starts) sum += std::max<int64_t>(0, L - std::llabs(x - (s + L / 2)));
    return sum;
}

TEST(SmoothedSummit, IsAHighestBaseOfTheTentDensity)
{
    std::vector<int32_t> starts = clusteredStarts(11, 300, 1, 15, L);
    std::sort(starts.begin(), starts.end());
    for (int site = 0; site < 300; site++) {
        const int start = site * 1000 - L + site % 7 * 20, stop = site * 1000 + 3 * L - site % 5 * 30;
        const int summit = smoothedSummit(starts, start, stop, L);
        int64_t highest = 0;
        for (int64_t x = start; x <= stop; x++) highest = std::max(highest, tentAt(starts, x));
        ASSERT_GE(summit, start) << "site " << site;
        ASSERT_LE(summit, stop) << "site " << site;
        ASSERT_EQ(tentAt(starts, summit), highest) << "site " << site << " summit " << summit;
    }
}

struct TieCase {
    const char* what;
    std::vector<int32_t> starts;
    int start, stop, summit;
};

void PrintTo(const TieCase& c, std::ostream* os)
{
    for (const char* p = c.what; *p != '\0'; p++) *os << (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
}

class SmoothedSummitTies : public ::testing::TestWithParam<TieCase> {};

TEST_P(SmoothedSummitTies, FollowTheStatedRule)
{
    const TieCase& c = GetParam();
    EXPECT_EQ(smoothedSummit(c.starts, c.start, c.stop, L), c.summit) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmoothedSummitTies,
    ::testing::Values(TieCase{"one fragment: its centre", {1000}, 900, 1300, 1050},
                      TieCase{"two centres within L: the flat top's middle", {1000, 1040}, 900, 1300, 1070},
                      TieCase{"two sites alike: the left one", {1000, 1000, 2000, 2000}, 900, 2300, 1050},
                      TieCase{"three sites alike: the middle one", {1000, 2000, 3000}, 900, 3300, 2050},
                      TieCase{"a centre before the stretch: its start", {900}, 1000, 1300, 1000},
                      TieCase{"no fragment: the middle", {}, 1000, 1300, 1150}));

// Whole fragments pile highest where two outer ones overlap the core of
// five; the tent puts the summit among the five.  The summit test keeps the
// pileup's highest point and the control there.
TEST(SmoothedSummit, MovesTheSummitButNotWhatTheSummitTestCounts)
{
    const ContigReads chip = readsOf({1000, 1000, 1000, 1000, 1000, 1070, 1070});
    const ContigReads control = readsOf({1060, 1060, 1060});  // within L before the pileup's top, not the summit
    const Region r{900, 1300};
    const Evidence top = measureRegion(r, chip, control, 1000000, L);
    const Evidence placed = measureRegion(r, chip, control, 1000000, L, true);
    EXPECT_EQ(top.summit, 1084);  // [1070, 1099] holds 7
    EXPECT_EQ(placed.summit, smoothedSummit(chip.all, r.start, r.stop, L));
    EXPECT_LT(placed.summit, 1070);
    EXPECT_EQ(placed.summit_height, 7);
    EXPECT_EQ(placed.summit_control, top.summit_control);
}

}  // namespace
