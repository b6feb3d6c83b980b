// Where a broad domain begins and ends, and what its control is, on read
// sets whose bins are known count by count: fragment centres binned, the
// bins' bases widened to the fragments over them, the widest control window,
// the ends placed at the domain's own level.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "broad_domains.h"
#include "read_fixtures.h"

namespace {

constexpr int L = 200;
constexpr int LENGTH = 400000;

// One fragment per 100 bases in both samples, as the ChIP's background.
struct Sample {
    ContigReads chip, control;
    DomainInput in;
};

Sample evenSample()
{
    Sample s;
    addEven(s.chip, 0, LENGTH, 100);
    addEven(s.control, 0, LENGTH, 100);
    s.in.length = LENGTH;
    s.in.fragment_length = L;
    s.in.control_density = 0.01;
    return s;
}

std::vector<Region> domainsOf(Sample& s)
{
    finish(s.chip);
    finish(s.control);
    return findDomains(s.chip, s.control, s.in, DomainSettings()).domains;
}

// One more ChIP fragment per 100 bases starting at 100100 .. 120000: their
// centres, 100200 .. 120100, fill the bins of [100200, 120200) exactly, and
// the fragments over those bins cover [100100, 120300).
TEST(DomainEdges, TheBinsOfTheFragmentCentresWidenedByHalfAFragment)
{
    Sample s = evenSample();
    addEven(s.chip, 100100, 120100, 100);
    const std::vector<Region> d = domainsOf(s);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].start, 100100);
    EXPECT_EQ(d[0].stop, 120299);
}

// The ChIP twice its background over [120000, 130000), where the control
// has its background too, but three times it over the 30 kb on each side:
// the 25 kb windows see the gain the 5 kb ones miss (5.2 against 2 fragments
// a bin), so the ChIP's 4 a bin is no domain.
TEST(DomainEdges, AHoleInAWideControlGainIsNoDomain)
{
    Sample s = evenSample();
    addEven(s.chip, 120000, 130000, 100);
    addEven(s.control, 90000, 120000, 50);
    addEven(s.control, 130000, 160000, 50);
    EXPECT_TRUE(domainsOf(s).empty());
    Sample flat = evenSample();  // the same ChIP over a flat control is one
    addEven(flat.chip, 120000, 130000, 100);
    EXPECT_EQ(domainsOf(flat).size(), 1u);
}

// A blacklist [119000, 121000) in a planted stretch: the bins beside it are
// kept (the half-open ends touch it, no more), and the domains on each side
// end and begin at its edges, not half a fragment into it.
TEST(DomainEdges, TheBlacklistBoundsADomainToTheBase)
{
    Sample s = evenSample();
    addEven(s.chip, 100000, 140000, 50);
    const std::vector<std::pair<int64_t, int64_t>> blacklist = {{119000, 121000}};
    s.in.blacklist = &blacklist;
    const std::vector<Region> d = domainsOf(s);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].stop, 118999);
    EXPECT_EQ(d[1].start, 121000);
}

// A domain at 5x over [100100, 120300), as in the first test, and beside it
// 20 kb of ChIP at 1.2x (one more fragment per 500 bases, centres from
// 120400): enough for the run's fold of 1.4 to drift on through it, too
// little for the domain's own (halfway to its mean of about 3.1x, 1.76x,
// at which only bins above about 1.34x gain), so the end is the domain's.
TEST(DomainEdges, AWeakShoulderBesideAStrongDomainIsCutAway)
{
    Sample s = evenSample();
    addEven(s.chip, 100100, 120100, 25);
    addEven(s.chip, 120300, 140300, 500);
    const std::vector<Region> d = domainsOf(s);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].start, 100100);
    EXPECT_EQ(d[0].stop, 120299);
}

// Scored for fold e with expectation 1 / (e - 1), a bin scores its count
// less one: 0 scores -1, 2 scores +1, 5 scores +4; an end needs a rise of 6.
struct EdgeCase {
    const char* what;
    std::vector<double> counts;
    double fold;
    size_t first, last;  // the ends placed
};

class EdgesAtLevel : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgesAtLevel, EachEndAfterTheLowestSumBeforeTheDomainHolds)
{
    const EdgeCase& c = GetParam();
    const std::vector<double> expected(c.counts.size(), 1 / (std::exp(1.0) - 1));
    const Segment got = edgesAtLevel(0, c.counts.size() - 1, c.counts, expected, c.fold, DomainSettings());
    EXPECT_EQ(got.first, c.first) << c.what;
    EXPECT_EQ(got.last, c.last) << c.what;
}

const double E = std::exp(1.0);

INSTANTIATE_TEST_SUITE_P(
    Cases, EdgesAtLevel,
    ::testing::Values(
        // left: sums -1 -0 -1 -2 | 2 6; right: -1 0 -1 -2 | 2 6
        EdgeCase{"background with a stray bin on each side", {0, 2, 0, 0, 5, 5, 5, 0, 0, 2, 0}, E, 4, 6},
        // the sum after the hole (-3) is lower than any before it: the end
        // is placed before the domain is reached on the far side
        EdgeCase{"a deep hole further in", {0, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 0}, E, 1, 14},
        EdgeCase{"too little evidence to place an end", {0, 2, 2, 0}, E, 0, 3},
        EdgeCase{"a long flank", {0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 5, 5, 5, 5, 5}, E, 8, 15},
        EdgeCase{"the same at a fold not above the run's", {0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 5, 5, 5, 5, 5}, 1.3, 0, 15}));

}  // namespace
