// Where a region parts and what each --call-summits line holds, on piles
// whose levels are known base by base: the dip rule at half the lower top,
// and each extra summit's own height and control.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <vector>

#include "assay.h"
#include "peak_shape.h"
#include "read_fixtures.h"
#include "summit_calls.h"

namespace {

constexpr int L = 200;

void add(std::vector<int32_t>& starts, int at, int n) { starts.insert(starts.end(), n, at); }

struct DipCase {
    const char* what;
    int pile, bridge;  // fragments of each top alone, and of the bridge under both
    size_t parts;
};

// Names the case in the test's name: its words, other characters as '_'.
void PrintTo(const DipCase& c, std::ostream* os)
{
    for (const char* p = c.what; *p != '\0'; p++) *os << (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
}

class DipRule : public ::testing::TestWithParam<DipCase> {};

// Two piles at 1000 and 1300 and a bridge at 1150: tops of pile + bridge over
// [1150, 1199] and [1300, 1349], the dip between of the bridge alone.  A
// region parts where the dip falls to half the lower top or below.
TEST_P(DipRule, ARegionPartsAtADipOfHalfTheLowerTop)
{
    const DipCase& c = GetParam();
    std::vector<int32_t> starts;
    add(starts, 1000, c.pile);
    add(starts, 1300, c.pile);
    add(starts, 1150, c.bridge);
    const ContigReads chip = readsOf(starts);
    EXPECT_EQ(resolveRegion({900, 1600}, chip.all, L, FRAGMENT_EXTENT_DIVISOR).size(), c.parts) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, DipRule,
                         ::testing::Values(DipCase{"dip above half the tops: one region", 100, 120, 1},
                                           DipCase{"dip at half the tops exactly: parted", 100, 100, 2},
                                           DipCase{"dip below half the tops: parted", 100, 80, 2}));

// Piles of 40 over [1000, 1199] and 30 over [1300, 1499] with nothing
// between; the control's 50 fragments at 1350 lie under the second only.
TEST(SummitLines, EachExtraSummitHasItsOwnHeightAndControl)
{
    std::vector<int32_t> starts, control_starts;
    add(starts, 1000, 40);
    add(starts, 1300, 30);
    add(control_starts, 1350, 50);
    const ContigReads chip = readsOf(starts), control = readsOf(control_starts);
    Evidence e;
    e.start = e.peak_start = 800;
    e.stop = e.peak_stop = 1600;
    e.summit = 1099;
    e.summit_height = 40;
    e.summit_control = 7;  // the region's own, measured elsewhere
    const std::vector<Evidence> lines = summitCalls(e, chip, &control, 100000, L, L);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].summit, 1099);
    EXPECT_EQ(lines[0].summit_height, 40);
    EXPECT_EQ(lines[0].summit_control, 7);
    EXPECT_EQ(lines[1].summit, 1399);  // the middle of [1300, 1499]
    EXPECT_EQ(lines[1].summit_height, 30);
    // the 50 control starts in the summit's span [1200, 1399], scaled to its 200 positions
    EXPECT_DOUBLE_EQ(lines[1].summit_control, 50);
    // without a control the region's background serves every line
    const std::vector<Evidence> alone = summitCalls(e, chip, nullptr, 100000, L, L);
    ASSERT_EQ(alone.size(), 2u);
    EXPECT_EQ(alone[1].summit_control, 7);
}

}  // namespace
