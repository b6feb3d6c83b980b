// The control scaling factor: the least-squares slope of binned distinct
// sample starts on binned distinct control starts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures.h"
#include "scoring_fixtures.h"

namespace {

const long double NOT_A_NUMBER = NAN;

struct Case {
    std::string name;
    std::vector<int> control, sample;
    int bin_size, n_bins;
    long double factor; // worked out by hand from the (control, sample) counts per bin
};

// Bins of 100 with (control, sample) distinct starts (4, 10), (2, 5), (6, 16):
// n 3, sx 12, sy 31, sxx 56, sxy 146 -> (438 - 372) / (168 - 144) = 2.75.
const std::vector<int> THREE_CONTROL = joined({positionsFrom(0, 3), positionsFrom(100, 101), positionsFrom(200, 205)});
const std::vector<int> THREE_SAMPLE = joined({positionsFrom(0, 9), positionsFrom(100, 104), positionsFrom(200, 215)});

const std::vector<Case> CASES = {
    {"three bins", THREE_CONTROL, THREE_SAMPLE, 100, 10, 2.75L},
    // Each position counts once in its bin, however many reads start there.
    {"three bins, repeated starts", joined({positionsFrom(0, 3, 4), positionsFrom(100, 101, 10), positionsFrom(200, 205)}),
     joined({positionsFrom(0, 9, 3), positionsFrom(100, 104), positionsFrom(200, 215, 2)}), 100, 10, 2.75L},
    // Ten control reads at 5 and one at 7 are 2 starts: x (2, 1), y (3, 1) ->
    // (14 - 12) / (10 - 9) = 2; counting reads would give 0.2.
    {"repeats count once", joined({positionsFrom(5, 5, 10), {7, 100}}), {0, 1, 2, 150}, 100, 10, 2},
    // A bin with 5 control starts and no sample, then one with 7 sample starts
    // and no control: both stay out, and those sample starts are passed over
    // when bin 3 counts, so the factor is that of the three bins.
    {"bins missing one side stay out",
     joined({positionsFrom(0, 3), positionsFrom(100, 104), positionsFrom(300, 301), positionsFrom(400, 405)}),
     joined({positionsFrom(0, 9), positionsFrom(200, 206), positionsFrom(300, 304), positionsFrom(400, 415)}), 100, 10,
     2.75L},
    // Only the first two bins exist: n 2, sx 6, sy 15, sxx 20, sxy 50 -> 10 / 4.
    {"starts beyond the last bin", THREE_CONTROL, THREE_SAMPLE, 100, 2, 2.5L},
    // Control starts below 0 count in bin 0, but a leading -1 equals the initial
    // previous position; sample starts below 0 never count.  Bin 0 (2, 3), bin 1 (1, 1) -> 2.
    {"leading -1 of the control", {-1, -1, 2, 3, 100}, {-4, -2, 0, 1, 2, 100}, 100, 10, 2},
    {"negative control start", {-5, 2, 100}, {-4, 0, 1, 2, 100}, 100, 10, 2},
    // Bins of 100,000 with 50,000 and 25,000 control starts against 60,000 and
    // 30,000 sample starts lie on y = 1.2 x; 50,000^2 does not fit 32 bits.
    {"wide dense bins", joined({positionsFrom(0, 49999), positionsFrom(100000, 124999)}),
     joined({positionsFrom(0, 59999), positionsFrom(100000, 129999)}), 100000, 3, 1.2L},
    // No spread in the control counts: no slope.
    {"single entering bin", {0, 1}, {0, 1, 2}, 100, 10, NOT_A_NUMBER},
    {"equal control counts", {0, 1, 100, 101}, {0, 1, 2, 3, 4, 100, 101}, 100, 10, NOT_A_NUMBER},
    {"empty control", {}, THREE_SAMPLE, 100, 10, NOT_A_NUMBER},
    {"empty sample", THREE_CONTROL, {}, 100, 10, NOT_A_NUMBER},
    {"no bins", THREE_CONTROL, THREE_SAMPLE, 100, 0, NOT_A_NUMBER},
};

TEST(ScalingFactor, SlopeOfBinnedCounts)
{
    setTestConfig();
    for (const Case& c : CASES) {
        N_BINS = c.n_bins;
        Starts control = startsOf(c.control);
        Starts sample = startsOf(c.sample);
        long double factor = getScalingFactor(control, sample, c.bin_size);
        if (std::isnan(c.factor))
            EXPECT_TRUE(std::isnan(factor)) << c.name << ": " << (double)factor;
        else
            EXPECT_EQ(factor, c.factor) << c.name << ": " << (double)factor;
        EXPECT_EQ(control->i, 0) << c.name; // where the tag counts begin
        EXPECT_EQ(sample->i, 0) << c.name;
        releaseStarts(control);
        releaseStarts(sample);
    }
}

} // namespace
