// A ChIP without a control as its own background: the flanks of a candidate
// without the candidate or a neighbour's peak, each side's typical block, a
// neighbourhood's rise, the genome-wide floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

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
    useFlanksAsControl(e, SelfBackground(chip, LENGTH, L));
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
    const double w = SelfBackground(weak, LENGTH, L).expected(first, last, 400),
                 s = SelfBackground(strong, LENGTH, L).expected(first, last, 400);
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
    const SelfBackground background(chip, 3000, L);
    // the whole contig is the candidate: no flank, no background of its own
    EXPECT_EQ(background.expected(1 - L, 2999, 3000), 0);
    // cut at both ends, the rest of the contig is the flank: the blocks
    // [1 - L, 800] (81 starts) and [2801, 2999] (19), 1199 positions
    EXPECT_NEAR(background.expected(1000, 1999, 1000), 1000.0 * 100 / 1199, 1e-9);
}

// Levels worked out by hand.  Blocks of 1000 positions from 1 - L; the
// candidate's fragment starts fill block 500 exactly, and it expects over
// 1000 positions, so each level reads as starts per block.
struct LevelCase {
    std::string name;
    std::function<int(int)> starts_in;  // of each block
    double expected;
};

ContigReads blocksOf(const std::function<int(int)>& starts_in)
{
    ContigReads chip;
    for (int k = 0; k < LENGTH / SELF_BLOCK; k++) {
        const int n = starts_in(k), from = 1 - L + k * SELF_BLOCK;
        for (int i = 0; i < n; i++) (i % 2 ? chip.reverse : chip.forward).push_back(from + i * SELF_BLOCK / n);
    }
    finish(chip);
    return chip;
}

TEST(SelfBackground, HandDerivedLevels)
{
    const int first = 1 - L + 500 * SELF_BLOCK, last = first + SELF_BLOCK - 1;
    const LevelCase cases[] = {
        {"uniform: every flank holds its 10", [](int) { return 10; }, 10},
        // the ±5 kb flank averages 15 a block, where 60 has a chance far
        // below 1e-3: that block is a neighbour's peak and left out (10);
        // the right side's middle value read between 49 tens and one 60
        {"a neighbour's peak 3 kb away", [](int k) { return k == 503 ? 60 : 10; }, 10 - 0.5 + 25.0 / 49},
        {"the candidate's own block", [](int k) { return k == 500 ? 20 : 10; }, 10},
        // dense blocks next to the candidate's are what it sits in: the ±5 kb
        // flank keeps them, (8 * 10 + 2 * 60) / 10
        {"an enrichment running on from the candidate", [](int k) { return k == 501 || k == 502 ? 60 : 10; }, 20},
        // pooled the near flanks give 20; the side inside the gain gives 30
        {"a gain beginning at the candidate", [](int k) { return k > 500 ? 30 : 10; }, 30},
        // 40 of the 50 blocks on the right hold one start: the middle block's
        // value 1 read between 10 zeros and 40 ones is 1 - 1/2 + (25 - 10) / 40;
        // the near flanks average 0.4
        {"a sparse gain on one side", [](int k) { return k > 500 && k <= 550 && k % 5 != 0 ? 1 : 0; }, 0.875},
    };
    for (const LevelCase& c : cases) {
        const ContigReads chip = blocksOf(c.starts_in);
        EXPECT_NEAR(SelfBackground(chip, LENGTH, L).expected(first, last, SELF_BLOCK), c.expected, 1e-9) << c.name;
    }
}

}  // namespace
