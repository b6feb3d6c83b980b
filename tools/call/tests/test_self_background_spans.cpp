// Without a control, a candidate's two backgrounds come from the same flanks
// at two scales: its whole span for the region's count, one fragment for the
// pile at its summit.
#include <gtest/gtest.h>

#include "read_fixtures.h"
#include "self_background.h"

namespace {

constexpr int L = 200;
constexpr int LENGTH = 1000000;

TEST(SelfBackgroundSpans, TheSummitIsMeasuredOverOneFragmentTheRegionOverItsSpan)
{
    ContigReads chip;
    addEven(chip, 0, LENGTH, 500);      // flanks of one start per 500 bases
    addEven(chip, 499000, 501000, 10);  // a 2 kb candidate, left out of its own flanks
    finish(chip);
    const ContigReads no_control;
    Evidence e = measureRegion({499000, 501000}, chip, no_control, LENGTH, L);
    ASSERT_EQ(e.span, 2000 + L);
    useFlanksAsControl(e, SelfBackground(chip, LENGTH, L));
    EXPECT_NEAR(e.summit_control, L / 500.0, 0.03);
    EXPECT_NEAR(e.control, (2000 + L) / 500.0, 0.3);
}

}  // namespace
