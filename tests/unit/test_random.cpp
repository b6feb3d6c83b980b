// RandomInteger: one generator draw per call, scaled by 2^-31 onto low..high;
// the generator's jump ahead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "brenvik.h"
#include "random.h"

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

// The generator's jump against stepping one value at a time: whole state
// (words, front and rear) and the values that follow.  Around 31 the jump
// crosses the recurrence's degree, where the reduction first takes effect.
class GeneratorJump : public testing::TestWithParam<unsigned long long> {};

TEST_P(GeneratorJump, LandsWhereSteppingLands)
{
    const unsigned long long draws = GetParam();
    for (unsigned seed : {1u, 20240607u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << draws << " draws");
        generator::seed(seed);
        generator::next(); // a front and rear not at their seeded places
        generator::State jumped = generator::state;
        generator::jump(jumped, draws);
        for (unsigned long long i = 0; i < draws; i++) generator::next();
        generator::State& stepped = generator::state;
        for (int j = 0; j < generator::DEGREE; j++) ASSERT_EQ(jumped.word[j], stepped.word[j]) << "word " << j;
        ASSERT_EQ(jumped.front, stepped.front);
        ASSERT_EQ(jumped.rear, stepped.rear);
        for (int i = 0; i < 100; i++) ASSERT_EQ(generator::next(jumped), generator::next(stepped));
    }
}

INSTANTIATE_TEST_SUITE_P(Draws, GeneratorJump,
                         testing::Values(0ull, 1ull, 3ull, 30ull, 31ull, 32ull, 33ull, 62ull, 1000ull, 123457ull,
                                         1000000000ull));

// The stream of rand itself: a jump of k after srand continues as rand does
// after k calls.
TEST(GeneratorJumpTest, ContinuesTheCLibraryStream)
{
    srand(77);
    for (int i = 0; i < 5000; i++) rand();
    generator::seed(77);
    generator::State s = generator::state;
    generator::jump(s, 5000);
    for (int i = 0; i < 100; i++) ASSERT_EQ(generator::next(s), rand());
}
