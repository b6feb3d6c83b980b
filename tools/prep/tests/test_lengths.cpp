// The median length, with lengths long enough to be counted apart.
#include <gtest/gtest.h>

#include <vector>

#include "lengths.h"

namespace {

TEST(LengthHistogram, GivesTheLowerMedianOfAnyLengths)
{
    const int64_t LONG = LengthHistogram::TABLED;
    struct {
        std::vector<int64_t> lengths;
        int64_t median;
    } cases[] = {
        {{}, 0},
        {{36}, 36},
        {{4, 1, 3, 2}, 2},
        {{250, 250, 0, 100}, 100},
        {{10, 2 * LONG, 3 * LONG}, 2 * LONG},
        {{LONG - 1, LONG, LONG + 1}, LONG},
        {{1, 1, 2147483647}, 1},
        {{-5, 7}, 7},  // a negative length is no length
    };
    for (const auto& c : cases) {
        LengthHistogram h;
        for (int64_t l : c.lengths) h.add(l);
        EXPECT_EQ(h.median(), c.median) << ::testing::PrintToString(c.lengths);
    }
}

}  // namespace
