// The product statistic on small read sets: the Poisson tail, the q-values,
// the local control in a copy-number gain, and piles of copies.
#include <gtest/gtest.h>

#include <cmath>

#include "contig_reads.h"
#include "read_fixtures.h"
#include "evidence.h"
#include "significance.h"

namespace {

constexpr int L = 200;

// Direct sum of the terms, in long double: the reference for the tail.
double referenceUpper(int64_t k, double lambda)
{
    long double lower = 0, term = std::exp(-static_cast<long double>(lambda));
    for (int64_t i = 0; i < k; i++) {
        lower += term;
        term *= lambda / (i + 1);
    }
    long double upper = 0;
    for (int64_t i = k; i < k + 2000; i++) {
        upper += term;
        term *= lambda / (i + 1);
    }
    return static_cast<double>(std::log10(k > lambda ? upper : 1 - lower));
}

struct TailCase {
    int64_t k;
    double lambda;
};

class PoissonTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(PoissonTail, MatchesTheDirectSum)
{
    TailCase c = GetParam();
    EXPECT_NEAR(log10PoissonUpper(c.k, c.lambda), referenceUpper(c.k, c.lambda), 1e-9 + 1e-9 * std::fabs(referenceUpper(c.k, c.lambda)));
}

INSTANTIATE_TEST_SUITE_P(Cases, PoissonTail,
                         ::testing::Values(TailCase{1, 0.5}, TailCase{2, 2.0}, TailCase{5, 1.0}, TailCase{3, 10.0},
                                           TailCase{10, 10.0}, TailCase{50, 10.0}, TailCase{200, 20.0},
                                           TailCase{40, 0.02}));

TEST(PoissonTail, EdgesAreExact)
{
    EXPECT_EQ(log10PoissonUpper(0, 3.0), 0);
    EXPECT_EQ(log10PoissonUpper(1, 0.0), -INFINITY);
}

TEST(QValues, MonotoneInPEqualForEqualPAndBenjaminiHochbergAtTheTop)
{
    const std::vector<double> log10_p = {-3, -8, -3, -1, -8, -0.2, -5, -3, -12, 0};
    std::vector<Score> scores(log10_p.size());
    for (size_t i = 0; i < scores.size(); i++) scores[i].log10_p = log10_p[i];
    const double tests = 1000;
    assignQValues(scores, tests);
    for (size_t i = 0; i < scores.size(); i++) {
        EXPECT_GE(scores[i].log10_q, scores[i].log10_p) << i;
        EXPECT_LE(scores[i].log10_q, 0) << i;
        for (size_t j = 0; j < scores.size(); j++) {
            if (log10_p[i] < log10_p[j]) {
                EXPECT_LE(scores[i].log10_q, scores[j].log10_q) << i << " " << j;
            }
            if (log10_p[i] == log10_p[j]) {
                EXPECT_EQ(scores[i].log10_q, scores[j].log10_q) << i << " " << j;
            }
        }
    }
    // the smallest p alone: p x tests / 1; the three at 1e-3 share rank 7's value
    EXPECT_NEAR(scores[8].log10_q, -12 + 3, 1e-12);
    EXPECT_NEAR(scores[0].log10_q, -3 + std::log10(tests / 7), 1e-12);
}

// Peak 0 with three summit lines, peak 1 with one: its rank is 2, not 4.
TEST(QValues, ThePeaksNotTheirLinesAreTheDiscoveries)
{
    const std::vector<double> log10_p = {-8, -6, -5, -6};
    const std::vector<size_t> peak_of = {0, 0, 2, 0};
    std::vector<Score> scores(log10_p.size());
    for (size_t i = 0; i < scores.size(); i++) scores[i].log10_p = log10_p[i];
    assignQValues(scores, 1000, peak_of);
    const double expected[] = {-8 + 3, -6 + 3, -5 + 3 - std::log10(2.0), -6 + 3};
    for (size_t i = 0; i < scores.size(); i++) EXPECT_NEAR(scores[i].log10_q, expected[i], 1e-12) << i;
}

// Fewer tests than scored regions (a tiny genome, a small window count): the
// regions themselves are the tests, so no q falls below its p.
TEST(QValues, FewerTestsThanRegionsCountTheRegions)
{
    std::vector<Score> scores(3);
    scores[0].log10_p = -1;
    scores[1].log10_p = -3;
    scores[2].log10_p = -2;
    assignQValues(scores, 1);
    EXPECT_NEAR(scores[1].log10_q, -3 + std::log10(3.0), 1e-12);
    EXPECT_NEAR(scores[2].log10_q, -2 + std::log10(3.0 / 2), 1e-12);
    EXPECT_NEAR(scores[0].log10_q, -1, 1e-12);
}

Background backgroundOf(const ContigReads& chip, const ContigReads& control, double length)
{
    Background b;
    b.library_ratio = static_cast<double>(chip.all.size()) / control.all.size();
    b.control_density = control.all.size() / length;
    b.tests = length / BASES_PER_TEST;
    return b;
}

// Alone among `tests` tests: significant at the default FDR?
bool significant(Score s, double tests)
{
    std::vector<Score> one = {s};
    assignQValues(one, tests);
    return one[0].log10_q <= std::log10(0.05);
}

// Both samples read a 5x gain over 100 kb; the same small pile of ChIP
// fragments is a peak outside the gain and background inside it, which the
// genome-wide density (or one factor for the contig, or the control over the
// region alone) cannot tell apart.
TEST(LocalControl, AGainInBothSamplesRaisesTheBackground)
{
    const int length = 1000000;
    ContigReads chip, control;
    for (ContigReads* r : {&chip, &control}) {
        addEven(*r, 0, length, 1000);
        addEven(*r, 400125, 500000, 250);
    }
    const int pile[] = {700500, 450500};  // outside, inside the gain
    // no read over the inside pile itself: only the widened windows see the gain
    for (auto* s : {&chip.forward, &chip.reverse, &control.forward, &control.reverse})
        s->erase(std::remove_if(s->begin(), s->end(), [&](int p) { return p > pile[1] - 300 && p <= pile[1] + 100; }),
                 s->end());
    for (int at : pile) addEven(chip, at - 105, at + 105, 30);
    finish(chip);
    finish(control);
    Background b = backgroundOf(chip, control, length);
    Score outside = scoreRegion(measureRegion({pile[0] - 100, pile[0] + 100}, chip, control, length, L), b);
    Score inside = scoreRegion(measureRegion({pile[1] - 100, pile[1] + 100}, chip, control, length, L), b);
    EXPECT_TRUE(significant(outside, b.tests));
    EXPECT_GT(inside.lambda, 2.5 * outside.lambda);
    EXPECT_FALSE(significant(inside, b.tests));
    Score flat = inside;  // the same counts against the contig-wide density
    flat.log10_p = log10PoissonUpper(measureRegion({pile[1] - 100, pile[1] + 100}, chip, control, length, L).chip,
                                     b.library_ratio * b.control_density * (200 + L));
    EXPECT_TRUE(significant(flat, b.tests));
}

struct PileCase {
    const char* what;
    int forward_positions, reverse_positions, copies, step;  // reads at each position, step between positions
    bool significant;
};

class Piles : public ::testing::TestWithParam<PileCase> {};

TEST_P(Piles, OnlyFragmentShapedPilesAreSignificant)
{
    PileCase c = GetParam();
    const int length = 1000000, at = 500000;
    ContigReads chip, control;
    addEven(chip, 0, length, 2000);
    addEven(control, 0, length, 2000);
    for (int i = 0; i < c.forward_positions; i++) chip.forward.insert(chip.forward.end(), c.copies, at - 120 + i * c.step);
    for (int i = 0; i < c.reverse_positions; i++) chip.reverse.insert(chip.reverse.end(), c.copies, at - 60 + i * c.step);
    for (auto* s : {&chip.forward, &chip.reverse}) {
        std::sort(s->begin(), s->end());
        capDuplicates(*s, 1);
    }
    finish(chip);
    finish(control);
    Background b = backgroundOf(chip, control, length);
    Score s = scoreRegion(measureRegion({at - 150, at + 150}, chip, control, length, L), b);
    EXPECT_EQ(significant(s, b.tests), c.significant) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, Piles,
                         ::testing::Values(PileCase{"copies of one read", 1, 0, 60, 0, false},
                                           PileCase{"copies at a dozen close positions, one strand", 12, 0, 20, 2, false},
                                           PileCase{"both strands, spread", 10, 10, 1, 9, true},
                                           PileCase{"one strand spread like fragment ends", 14, 0, 1, 9, true},
                                           PileCase{"copies on both strands at two positions", 1, 1, 50, 0, false}));

// Pairs read as their fragments all lie on one strand; a site cut by Tn5 or
// MNase piles their starts within a few bases, with copies kept.  Only a
// pile that is mostly copies of one fragment start is refused.
struct FragmentPileCase {
    const char* what;
    int positions, copies, step;  // fragments at each start, bases between starts
    bool significant;
};

class FragmentPiles : public ::testing::TestWithParam<FragmentPileCase> {};

TEST_P(FragmentPiles, OnlyCopiesOfOneFragmentAreRefused)
{
    FragmentPileCase c = GetParam();
    const int length = 1000000, at = 500000;
    ContigReads chip, control;
    for (int p = 0; p < length; p += 1000) chip.forward.push_back(p);
    addEven(control, 0, length, 2000);
    for (int i = 0; i < c.positions; i++) chip.forward.insert(chip.forward.end(), c.copies, at - 120 + i * c.step);
    for (int i = 0; i < 10; i++) chip.forward.push_back(at - 90 + 3 * i);  // ten more there, each its own start
    finish(chip);
    finish(control);
    Background b = backgroundOf(chip, control, length);
    b.strandless = true;
    Score s = scoreRegion(measureRegion({at - 150, at + 150}, chip, control, length, L), b);
    EXPECT_EQ(significant(s, b.tests), c.significant) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, FragmentPiles,
                         ::testing::Values(FragmentPileCase{"copies of one fragment", 1, 60, 0, false},
                                           FragmentPileCase{"a tight site, a few copies of each", 12, 4, 2, true},
                                           FragmentPileCase{"a tight site, no copies", 40, 1, 1, true},
                                           // with the ten and one background fragment: 11 of 22, 12 of 23
                                           FragmentPileCase{"exactly half at one start", 1, 11, 0, true},
                                           FragmentPileCase{"more than half at one start", 1, 12, 0, false}));

}  // namespace
