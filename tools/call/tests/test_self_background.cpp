// A ChIP without a control as its own background: the flanks of a candidate
// without the candidate, a neighbourhood's rise, the genome-wide floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "pair_evidence.h"
#include "read_fixtures.h"
#include "self_background.h"
#include "significance.h"

namespace {

constexpr int L = 200;
constexpr int LENGTH = 1000000;

// The pipeline's background of a run without a control whose one contig is `chip`.
Background selfBackground(const ContigReads& chip)
{
    PairEvidence pair;
    pair.self_background = true;
    pair.figures.chip_fragments = static_cast<int64_t>(chip.all.size());
    pair.figures.mappable_bases = LENGTH;
    return pair.background();
}

Score scoreAt(int at, const ContigReads& chip)
{
    const ContigReads no_control;
    Evidence e = measureRegion({at - 100, at + 100}, chip, no_control, LENGTH, L);
    useFlanksAsControl(e, chip, LENGTH, L);
    return scoreRegion(e, selfBackground(chip));
}

bool significant(Score s, double tests)
{
    std::vector<Score> one = {s};
    assignQValues(one, tests);
    return one[0].log10_q <= std::log10(0.05);
}

TEST(SelfBackground, TheCandidatesOwnFragmentsDoNotRaiseIt)
{
    ContigReads weak, strong;
    for (ContigReads* r : {&weak, &strong}) addEven(*r, 0, LENGTH, 500);
    addEven(weak, 499900, 500100, 20);
    addEven(strong, 499900, 500100, 1);
    finish(weak);
    finish(strong);
    const int64_t first = 499900 - L + 1, last = 500100;
    const double w = flankBackground(weak, first, last, LENGTH, L, 400), s = flankBackground(strong, first, last, LENGTH, L, 400);
    EXPECT_NEAR(w, 400.0 / 500, 0.02);  // the flanks' one start per 500 bases
    EXPECT_DOUBLE_EQ(w, s);
}

// The ChIP reads 10x over 100 kb (a gain the sample carries): the same pile is
// a peak outside it and background inside it.
TEST(SelfBackground, ARiseAroundTheCandidateRaisesIt)
{
    ContigReads chip;
    addEven(chip, 0, LENGTH, 1000);
    addEven(chip, 400125, 500000, 100);
    const int pile[] = {700500, 450500};
    for (int at : pile) addEven(chip, at - 100, at + 100, 25);
    finish(chip);
    Score outside = scoreAt(pile[0], chip), inside = scoreAt(pile[1], chip);
    EXPECT_TRUE(significant(outside, selfBackground(chip).tests));
    EXPECT_GT(inside.lambda, 3 * outside.lambda);
    EXPECT_FALSE(significant(inside, selfBackground(chip).tests));
}

// Empty flanks do not make a few fragments a peak: the genome-wide density
// of the ChIP is the floor, and the ChIP counts one for one.
TEST(SelfBackground, NeverBelowTheGenomeWideDensity)
{
    ContigReads chip;
    addEven(chip, 0, 100000, 10);  // dense at the contig's start, nothing near the pile
    addEven(chip, 599950, 600050, 50);
    finish(chip);
    const Background b = selfBackground(chip);
    EXPECT_DOUBLE_EQ(b.library_ratio, 1);
    EXPECT_DOUBLE_EQ(b.control_density, static_cast<double>(chip.all.size()) / LENGTH);
    Score s = scoreAt(600000, chip);
    EXPECT_NEAR(s.lambda, b.control_density * (200 + L), 1e-9);
    EXPECT_FALSE(significant(s, b.tests));
}

TEST(SelfBackground, AContigShorterThanItsFlanksHoldsOnlyWhatIsThere)
{
    ContigReads chip;
    addEven(chip, 0, 3000, 10);
    finish(chip);
    // the whole contig is the candidate: no flank, no background of its own
    EXPECT_EQ(flankBackground(chip, 1 - L, 2999, 3000, L, 3000), 0);
    // cut at both ends, the rest of the contig is the flank
    EXPECT_NEAR(flankBackground(chip, 1000, 1999, 3000, L, 1000), 100, 12);
}

}  // namespace
