// A candidate's evidence on small read sets: the summit against the pileup
// counted base by base, the fold enrichment on reads laid out so that its
// value is known, and the part of a candidate a mappable set leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <vector>

#include "contig_reads.h"
#include "evidence.h"
#include "read_fixtures.h"
#include "significance.h"

namespace {

constexpr int L = 100;

// A case's description as one word, so that its test's name has no space.
void printWord(const char* what, std::ostream* os)
{
    for (const char* c = what; *c != '\0'; c++) *os << (std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
}

int64_t pileupAt(const std::vector<int32_t>& starts, int64_t x)
{
    return std::count_if(starts.begin(), starts.end(), [&](int32_t s) { return s <= x && x < s + L; });
}

// Clustered reads, so that regions hold tops broken by dips and tops of the
// same height; the summit must be on a highest base, in the middle of its
// plateau, with the height the table reports.
TEST(Summit, IsTheMiddleOfAHighestPlateauOfThePileup)
{
    std::vector<int32_t> starts = clusteredStarts(7, 400, 2, 12, L);
    const ContigReads chip = readsOf(starts), control = readsOf({});
    for (int site = 0; site < 400; site++) {
        const Region r{site * 1000 - L, site * 1000 + 3 * L};
        const Evidence e = measureRegion(r, chip, control, 1000000, L);
        int64_t highest = 0;
        for (int64_t x = r.start; x <= r.stop; x++) highest = std::max(highest, pileupAt(chip.all, x));
        ASSERT_EQ(e.summit_height, highest) << "site " << site;
        ASSERT_EQ(pileupAt(chip.all, e.summit), highest) << "site " << site << " summit " << e.summit;
        int64_t lo = e.summit, hi = e.summit;
        while (lo > r.start && pileupAt(chip.all, lo - 1) == highest) lo--;
        while (hi < r.stop && pileupAt(chip.all, hi + 1) == highest) hi++;
        ASSERT_EQ(e.summit, (lo + hi) / 2) << "site " << site << ": not the middle of [" << lo << ", " << hi << "]";
    }
}

struct TieCase {
    const char* what;
    std::vector<int32_t> starts;
    Region region;
    int summit;
    int64_t height;
};

void PrintTo(const TieCase& c, std::ostream* os) { printWord(c.what, os); }

class SummitTies : public ::testing::TestWithParam<TieCase> {};

TEST_P(SummitTies, FollowTheStatedRule)
{
    const TieCase& c = GetParam();
    const Evidence e = measureRegion(c.region, readsOf(c.starts), readsOf({}), 1000000, L);
    EXPECT_EQ(e.summit, c.summit) << c.what;
    EXPECT_EQ(e.summit_height, c.height) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SummitTies,
    ::testing::Values(TieCase{"one plateau", {1000, 1040}, {900, 1300}, 1069, 2},
                      TieCase{"a fragment ending where the next begins: one plateau", {1000, 1040, 1100}, {900, 1300}, 1089, 2},
                      TieCase{"two tops alike: the left one", {1000, 1050, 3000, 3050}, {900, 3300}, 1074, 2},
                      TieCase{"three tops alike: the middle one", {1000, 1050, 2000, 2050, 3000, 3050}, {900, 3300}, 2074, 2},
                      TieCase{"a top cut by the region's start", {950, 960}, {1000, 1300}, 1024, 2},
                      TieCase{"no fragment: the region's middle", {}, {1000, 1300}, 1150, 0}));

// Evenly spaced reads make every count exact: the control has a start every
// `control_step` bases (0: none), so L / control_step over any fragment length
// at every widening and genome-wide, the ChIP one every `chip_step` bases and
// 50 more at one position.
struct EnrichmentCase {
    const char* what;
    int chip_step, control_step;
    double expected;
};

void PrintTo(const EnrichmentCase& c, std::ostream* os) { printWord(c.what, os); }

class FoldEnrichment : public ::testing::TestWithParam<EnrichmentCase> {};

TEST_P(FoldEnrichment, IsTheSummitAgainstTheLocalExpectationOnTheSmallerDepth)
{
    const EnrichmentCase& c = GetParam();
    const int length = 1000000, at = 500000;
    std::vector<int32_t> chip_starts(50, at), control_starts;
    for (int p = 0; p < length; p += c.chip_step) chip_starts.push_back(p + 3);
    for (int p = 0; c.control_step > 0 && p < length; p += c.control_step) control_starts.push_back(p + 7);
    const ContigReads chip = readsOf(chip_starts), control = readsOf(control_starts);
    Background b;
    b.library_ratio = control.all.empty() ? 1 : static_cast<double>(chip.all.size()) / control.all.size();
    b.control_density = static_cast<double>(control.all.size()) / length;
    const Evidence e = measureRegion({at - 50, at + 150}, chip, control, length, L);
    EXPECT_EQ(e.summit_height, 50 + L / c.chip_step) << c.what;
    EXPECT_NEAR(scoreRegion(e, b).enrichment, c.expected, 1e-9) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FoldEnrichment,
    ::testing::Values(
        // 50,050 ChIP fragments against 100,000: the ChIP's own depth; 55 piled, 10 x 0.5005 expected
        EnrichmentCase{"a ChIP shallower than its control", 20, 10, (55 + 1) / (10 * 0.5005 + 1)},
        // 200,050 against 100,000: both brought to the control's depth
        EnrichmentCase{"a ChIP deeper than its control", 5, 10, (70 / 2.0005 + 1) / (10 + 1.0)},
        // 50,050 against 20,000: the ChIP's 55 piled to 22 at the control's depth, 2 expected
        EnrichmentCase{"a control much shallower", 20, 50, (55 / 2.5025 + 1) / (2 + 1.0)},
        // nothing expected: a few fragments give a modest figure, not a division by zero
        EnrichmentCase{"no control read", 20, 0, 55 + 1.0}));

// A candidate where a mappable set was given: its best mappable part, or none.
struct MappableCase {
    const char* what;
    std::vector<std::pair<int64_t, int64_t>> mappable;
    bool kept;
    Region part;
};

void PrintTo(const MappableCase& c, std::ostream* os) { printWord(c.what, os); }

class Mappable : public ::testing::TestWithParam<MappableCase> {};

TEST_P(Mappable, ACallLiesInItsBestMappablePart)
{
    const MappableCase& c = GetParam();
    // two piles: 3 fragments over [1000, 1099], 5 over [1300, 1399]
    const ContigReads chip = readsOf({1000, 1000, 1000, 1300, 1300, 1300, 1300, 1300}), control = readsOf({});
    const Region region{900, 1500};
    Evidence e;
    ASSERT_EQ(measureMappable(region, c.mappable, chip, control, 1000000, L, e), c.kept) << c.what;
    if (!c.kept) return;
    EXPECT_EQ(e.start, c.part.start) << c.what;
    EXPECT_EQ(e.stop, c.part.stop) << c.what;
    const Evidence alone = measureRegion(c.part, chip, control, 1000000, L);
    EXPECT_EQ(e.summit, alone.summit) << c.what;
    EXPECT_EQ(e.chip, alone.chip) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Mappable,
    ::testing::Values(MappableCase{"all mappable", {{0, 1000000}}, true, {900, 1500}},
                      MappableCase{"mappable from before its start into it", {{0, 1200}}, true, {900, 1199}},
                      MappableCase{"two parts: the one of the higher summit", {{950, 1150}, {1250, 1450}}, true, {1250, 1449}},
                      MappableCase{"an interval ending at its first base", {{0, 901}, {5000, 6000}}, true, {900, 900}},
                      MappableCase{"an interval ending just before it", {{0, 900}, {1501, 2000}}, false, {}},
                      MappableCase{"no interval on the contig", {}, false, {}}));

}  // namespace
