// Binomial p-values with probability one half, their value caches, and the
// z-score fallback for p-values that underflow.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "scoring_fixtures.h"

namespace {

std::string printed(long double value)
{
    char text[64];
    snprintf(text, sizeof text, "%.15Lg", value);
    return text;
}

TEST(ValueCaches, FillOnDemandFromTheHighestKnownEntry)
{
    long double* cache = newCache(6);
    EXPECT_EQ(cache[0], 1);
    EXPECT_EQ(powCache(cache, 0.5L, 3), 0.125L);
    for (long double entry : {cache[1], cache[2], cache[3]}) EXPECT_GT(entry, 0);
    EXPECT_EQ(cache[2], 0.25L);
    EXPECT_EQ(cache[4], -1); // not needed yet
    cache[2] = 7;            // a known entry is returned as it is ...
    EXPECT_EQ(powCache(cache, 0.5L, 2), 7);
    cache[3] = 1; // ... and filling goes on from the highest known one
    EXPECT_EQ(powCache(cache, 0.5L, 5), 0.25L);
    cache[6] = NAN; // not a number counts as known
    EXPECT_TRUE(std::isnan(powCache(cache, 0.5L, 6)));
    free(cache);

    cache = newCache(5);
    EXPECT_EQ(factCache(cache, 0), 1);
    EXPECT_EQ(cache[1], -1); // 0! needs no entry
    EXPECT_EQ(factCache(cache, 5), 120);
    EXPECT_EQ(cache[3], 6);
    EXPECT_EQ(choose(cache, 5, 2), 10);
    free(cache);
}

TEST(ValueCaches, NegativeSizeIsFatal)
{
    EXPECT_EXIT(newCache(-1), testing::ExitedWithCode(1), "newCache");
}

TEST(ValueCaches, LimitsOfTheExtendedFormat)
{
    EXPECT_EQ(getMaxFact(), 1754); // 1755! exceeds the largest finite value
    EXPECT_EQ(getMaxExp(), 16445); // 0.5^16446 rounds to 0
}

// The chunked term: C(n, k) 0.5^n with the power cut into 50 pieces.
TEST(Binomial, TermWithSpreadPowerIsTheBinomialTerm)
{
    Caches caches;
    for (int n : {40, 100, 1000}) {
        int increment = n / 50;
        long double p_to_n = powCache(caches.pCache, 0.5L, n - 49 * increment);
        long double p_to_n_div = powCache(caches.pCache, 0.5L, increment);
        for (int k : {0, n / 3, n / 2, n - 1, n}) {
            long double expected = choose(caches.factCache, n, k) * powCache(caches.pCache, 0.5L, n);
            EXPECT_NEAR(getTermDiv(n, k, p_to_n, p_to_n_div) / expected, 1, 1e-16) << n << " " << k;
        }
    }
}

struct TailCase {
    int sample_tags, adj_control_tags;
    long double pval;
};

TEST(Binomial, WorkedExamples)
{
    Caches caches;
    const std::vector<TailCase> cases = {
        {3, 1, 0.3125L},                    // (1 + 4) / 16
        {0, 1, 1},                          // (1 + 1) / 2
        {8, 2, 0.0546875L},                 // (1 + 10 + 45) / 1024
        {12, 3, 0.017578125L},              // (1 + 15 + 105 + 455) / 32768
        {10, 10, 1233332.0L / 2097152},     // (2^20 + C(20, 10)) / 2^21
        {0, 0, 1},                          // the one term of n = 0
        {-3, 5, 1},                         // n = 2: no term beyond a = n, the whole sum
        {5, INT_MAX, 1},                    // a clamped control count: 1 minus a vanishing upper tail
        {410449, 409449, 0.1349528834617789015L}, // n 819,898, the last the chunked powers could reach
        {410450, 409449, 0.1347134506727513927L}, // n 819,899, the first they could not
        {502500, 497500, 2.881270818870302036e-7L},
        {50400, 49600, 0.005757462745114473688L},
        {3000, 1000, 1.245757269314953348e-229L},
    };
    // The last five were summed independently in 45-digit arithmetic.
    for (const TailCase& c : cases) {
        long double zscore = 7; // left alone unless the p-value underflows
        long double pval = binom(&zscore, caches.pCache, caches.factCache, c.sample_tags, c.adj_control_tags,
                                 caches.max_fact, caches.max_exp);
        EXPECT_NEAR(pval / c.pval, 1, 1e-16) << c.sample_tags << " " << c.adj_control_tags;
        EXPECT_EQ(printed(pval), printed(c.pval)) << c.sample_tags << " " << c.adj_control_tags;
        EXPECT_EQ(zscore, 7);
    }
}

TEST(Binomial, UnderflowGivesZeroAndAZScore)
{
    Caches caches;
    struct Case { int sample_tags, adj_control_tags; double zscore; };
    for (Case c : {Case{20000, 1, -141.4107}, // (1 - 10000.5) / sqrt(5000.25)
                   Case{INT_MAX, 1, -46340.94997}}) { // n = 2^31 fits no 32-bit count: (1 - 2^30) / sqrt(2^29)
        long double zscore = 0;
        EXPECT_EQ(binom(&zscore, caches.pCache, caches.factCache, c.sample_tags, c.adj_control_tags, caches.max_fact,
                        caches.max_exp),
                  0);
        EXPECT_NEAR((double)zscore, c.zscore, 1e-4) << c.sample_tags;
    }
}

// With caches smaller than the run's, the sum still never reads past them: a
// power cache of 60 entries holds the two pieces of n = 100, one of 5 entries
// holds neither piece of n = 10.
TEST(Binomial, SmallCachesAreNeverReadPastTheirSize)
{
    Caches caches;
    struct Case { int max_exp, sample_tags, adj_control_tags; };
    for (Case c : {Case{60, 50, 50}, Case{60, 70, 30}, Case{5, 8, 2}, Case{5, 3, 1}}) {
        long double* pCache = newCache(c.max_exp);
        long double zscore = 0;
        long double small = binom(&zscore, pCache, caches.factCache, c.sample_tags, c.adj_control_tags, caches.max_fact,
                                  c.max_exp);
        long double full = binom(&zscore, caches.pCache, caches.factCache, c.sample_tags, c.adj_control_tags,
                                 caches.max_fact, caches.max_exp);
        EXPECT_NEAR(small / full, 1, 1e-16) << c.max_exp << " " << c.sample_tags;
        free(pCache);
    }
}

// The term-by-term sum beyond the factorials, as each term is made by the
// chunked product, against the one-pass sum that replaces it: the same
// p-values at the printed precision, from the first n past the factorials and
// from far below to far above the middle.  (From about 75,000 tags the product
// itself passes through the subnormal range and loses its digits.)
long double termByTerm(Caches& caches, int sample_tags, int adj_control_tags)
{
    int n = sample_tags + adj_control_tags;
    int increment = n / 50;
    long double p_to_n_div = powCache(caches.pCache, 0.5L, increment);
    long double p_to_n = powCache(caches.pCache, 0.5L, n - 49 * increment);
    long double pval = 0;
    for (int a = 0; a <= adj_control_tags; a++) pval += getTermDiv(n, a, p_to_n, p_to_n_div);
    return pval;
}

TEST(Binomial, OnePassSumMatchesTheTermByTermSumAsPrinted)
{
    Caches caches;
    for (int n : {1755, 2400, 4001, 7000, 12000}) {
        for (double z : {-12.0, -5.0, -2.5, -1.0, 0.0, 0.4, 1.5, 3.0}) {
            int adj_control_tags = (int)(n / 2.0 + z * std::sqrt(n) / 2);
            int sample_tags = n - adj_control_tags;
            long double zscore = 0;
            long double pval = binom(&zscore, caches.pCache, caches.factCache, sample_tags, adj_control_tags,
                                     caches.max_fact, caches.max_exp);
            EXPECT_EQ(printed(pval), printed(termByTerm(caches, sample_tags, adj_control_tags)))
                << sample_tags << " " << adj_control_tags;
        }
    }
}

} // namespace
