// RandomInteger: one generator draw per call, scaled by 2^-31 onto low..high.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "brenvik.h"

TEST(RandomInteger, DegenerateRangeGivesItsOnlyValue)
{
    RandomizeSeed(7);
    for (int i = 0; i < 100; i++) {
        EXPECT_EQ(RandomInteger(0, 0), 0);
        EXPECT_EQ(RandomInteger(-42, -42), -42);
    }
}

TEST(RandomInteger, ScalesEachDrawExactly)
{
    // The same seed gives the same generator values; each must map to
    // low + floor(value * span / 2^31).
    // Seeds at the edges of the seeding arithmetic too: 0 (taken as 1), the
    // largest, and those that are negative as a signed word.
    for (int seed : {0, 1, 2, 12345, 2147483647, -1, -12345, -2147483647 - 1}) {
        srand((unsigned)seed);
        std::vector<long long> raw;
        for (int i = 0; i < 1000; i++) raw.push_back(rand());
        RandomizeSeed(seed);
        for (long long value : raw) {
            long long expected = 5 + (value * 96) / 2147483648LL; // span 100 - 5 + 1
            ASSERT_EQ(RandomInteger(5, 100), expected);
        }
    }
}

TEST(RandomInteger, CoversTheWholeRangeUniformlyAndNothingElse)
{
    RandomizeSeed(2024);
    const int draws = 200000;
    int counts[10] = {0};
    for (int i = 0; i < draws; i++) {
        int v = RandomInteger(0, 9);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 9);
        counts[v]++;
    }
    // Chi-square with 9 degrees of freedom; 27.88 is its 0.999 quantile.
    double chi2 = 0;
    for (int c : counts) chi2 += (c - draws / 10.0) * (c - draws / 10.0) / (draws / 10.0);
    EXPECT_LT(chi2, 27.88);
}

TEST(RandomInteger, SameSeedSameSequence)
{
    RandomizeSeed(99);
    std::vector<int> first;
    for (int i = 0; i < 50; i++) first.push_back(RandomInteger(0, 1000000));
    RandomizeSeed(99);
    for (int i = 0; i < 50; i++) EXPECT_EQ(RandomInteger(0, 1000000), first[i]);
}
