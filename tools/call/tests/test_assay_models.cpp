// What each assay changes, seen in what it yields: where a peak's extent
// ends on one pile, and the paired fragments' lengths the dispersion reads
// from the header's bins.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <vector>

#include "assay.h"
#include "peak_shape.h"

namespace {

// Levels of 12 over [900, 1099], 30 over [1100, 1299] and 12 over
// [1300, 1499]: the shoulders hold 40 % of the top, above a third of it and
// below half.  ATAC's extent ends at a third as a ChIP's does: at half its
// strong sites would leave the weaker neighbours on their shoulders out.
TEST(AssayModels, APeaksExtentEndsAtTheAssaysShareOfItsHeight)
{
    std::vector<int32_t> starts;
    starts.insert(starts.end(), 12, 900);
    starts.insert(starts.end(), 30, 1100);
    starts.insert(starts.end(), 12, 1300);
    const Region region{800, 1600};
    const AssayModel atac = assayModel("atac", 0), chip = assayModel("chip", 200);
    ASSERT_EQ(atac.insertion_window, 200);
    const std::vector<Part> insertions = resolveRegion(region, starts, atac.insertion_window, atac.extent_divisor);
    ASSERT_EQ(insertions.size(), 1u);
    EXPECT_EQ(insertions[0].extent.start, 900);
    EXPECT_EQ(insertions[0].extent.stop, 1499);
    const std::vector<Part> fragments = resolveRegion(region, starts, chip.fragment_length, chip.extent_divisor);
    ASSERT_EQ(fragments.size(), 1u);
    EXPECT_EQ(fragments[0].extent.start, 900);
    EXPECT_EQ(fragments[0].extent.stop, 1499);
}

struct SizesCase {
    const char* header;
    std::vector<std::pair<double, double>> lengths;  // bin middles and shares
};

// Names the case in the test's name: its words, other characters as '_'.
void PrintTo(const SizesCase& c, std::ostream* os)
{
    for (const char* p = c.header; *p != '\0'; p++) *os << (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
}

class PairedLengths : public ::testing::TestWithParam<SizesCase> {};

TEST_P(PairedLengths, AreTheBinsMiddlesWithTheirShares)
{
    EXPECT_EQ(pairedLengths(GetParam().header), GetParam().lengths) << GetParam().header;
}

INSTANTIATE_TEST_SUITE_P(Cases, PairedLengths,
                         ::testing::Values(SizesCase{"-", {}},
                                           SizesCase{"100:3,110:1", {{105, 0.75}, {115, 0.25}}},
                                           SizesCase{"40:0,200:2", {{205, 1}}}));

}  // namespace
