// A candidate's evidence on small read sets: the summit against the pileup
// counted base by base.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "contig_reads.h"
#include "evidence.h"

namespace {

constexpr int L = 100;

ContigReads readsAt(std::vector<int32_t> starts)
{
    ContigReads r;
    std::sort(starts.begin(), starts.end());
    r.forward = r.all = starts;
    return r;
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
    std::mt19937 random(7);
    std::vector<int32_t> starts;
    for (int site = 0; site < 400; site++) {
        std::uniform_int_distribution<int> n(2, 12), spread(0, 3 * L);
        for (int k = n(random); k-- > 0;) starts.push_back(site * 1000 + spread(random) - L);
    }
    const ContigReads chip = readsAt(starts), control = readsAt({});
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

void PrintTo(const TieCase& c, std::ostream* os) { *os << c.what; }

class SummitTies : public ::testing::TestWithParam<TieCase> {};

TEST_P(SummitTies, FollowTheStatedRule)
{
    const TieCase& c = GetParam();
    const Evidence e = measureRegion(c.region, readsAt(c.starts), readsAt({}), 1000000, L);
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

}  // namespace
