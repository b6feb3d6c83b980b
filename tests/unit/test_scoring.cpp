// Region scoring: tag counts, the scaled and rounded-up control count, the
// output line, and the entry kept in the result table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures.h"
#include "scoring_fixtures.h"

namespace {

struct Case {
    std::string name;
    std::vector<int> sample, control;
    int start, stop;
    long double scaling_factor;
    int max_reg_ext;
    std::string line;   // worked out by hand
    std::string notice; // on standard output
};

const std::vector<Case> CASES = {
    // scaled 2.5 -> 3; enrichment 12 / 2.5; p = (1 + 15 + 105 + 455) / 2^15
    {"scaled and rounded up", positionsFrom(1000, 1011), positionsFrom(1000, 1004), 1000, 1099, 0.5L, 50,
     "chr1\t1000\t1099\t12\t3\t4.8\t9\t0.017578125\n", ""},
    // no control: 1 adjusted tag, enrichment against the factor; p = (1 + 13) / 2^13
    {"no control tags", positionsFrom(1000, 1011), {}, 1000, 1099, 0.5L, 50,
     "chr1\t1000\t1099\t12\t1\t24\t11\t0.001708984375\n", ""},
    // 6 + 2^-60 is 6 in double precision; no sample: the whole sum
    {"rounding through double", {}, {1000}, 1000, 1099, 6.0L + 0x1p-60L, 50, "chr1\t1000\t1099\t0\t6\t0\t-6\t1\n", ""},
    // 1001 positions, at most MAX_REG_EXT + 1: the 20 flank starts 6010-6029
    // count as 20 * 1001 / 1101 = 18.2 -> 19
    {"short region, extended count", {}, positionsFrom(6010, 6029), 5000, 6000, 1, 1000,
     "chr1\t5000\t6000\t0\t19\t0\t-19\t1\n", ""},
    {"long region, plain count", {}, positionsFrom(6010, 6029), 5000, 6001, 1, 1000,
     "chr1\t5000\t6001\t0\t1\t0\t-1\t1\n", ""},
    // a factor of 0: one adjusted tag and an infinite enrichment
    {"zero factor", positionsFrom(1000, 1011), positionsFrom(1000, 1004), 1000, 1099, 0, 50,
     "chr1\t1000\t1099\t12\t1\tinf\t11\t0.001708984375\n", ""},
    // 20,000 tags against 1: the p-value underflows
    {"underflow", std::vector<int>(20000, 1050), {}, 1000, 1099, 1, 50, "chr1\t1000\t1099\t20000\t1\t20000\t19999\t0\n",
     ""},
    // 5 * 10^9 scaled tags fit no 32-bit count: clamped, and the region is plainly not enriched
    {"scaled count beyond 32 bits", positionsFrom(1000, 1011), positionsFrom(1000, 1004), 1000, 1099, 1e9L, 50,
     "chr1\t1000\t1099\t12\t2147483647\t2.4e-09\t-2147483635\t1\n",
     "Error: Adjusted control tags out of range in region chr1:1000-1099.  Clamped to 2147483647.\n"},
};

TEST(RegionScoring, LineAndTableEntry)
{
    setTestConfig();
    READ_LENGTH = 100;
    MAX_COUNT = 1000000;
    EXTENDED_REGION_SIZE = 50;
    Caches caches;
    char cname[] = "chr1";
    for (const Case& c : CASES) {
        MAX_REG_EXT = c.max_reg_ext;
        Starts sample = startsOf(c.sample);
        Starts control = startsOf(c.control);
        Data data = newData();
        FILE* out = tmpfile();
        testing::internal::CaptureStdout();
        fprintfTagData(out, sample, control, data, caches.pCache, caches.factCache, c.start, c.stop, c.scaling_factor,
                       caches.max_fact, caches.max_exp, cname);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.notice) << c.name;
        rewind(out);
        EXPECT_EQ(restOf(out), c.line) << c.name;
        fclose(out);

        ASSERT_EQ(data->nps, 1) << c.name;
        Datum d = data->ps[0];
        char stored[128];
        snprintf(stored, sizeof stored, "%s\t%d\t%d\t%d\t%d\t%.15Lg\t%d\t%.15Lg\n", d->cname, d->start, d->stop,
                 d->sample_tags, d->control_tags, d->enrich, d->excess, d->pval);
        EXPECT_EQ(stored, c.line) << c.name << ": the table keeps the adjusted count";
        if (d->pval == 0)
            EXPECT_NEAR((double)d->zscore, -141.4107, 1e-4) << c.name; // (1 - 10000.5) / sqrt(5000.25)
        else
            EXPECT_EQ(d->zscore, 0) << c.name;
        freeData(data);
        releaseStarts(sample);
        releaseStarts(control);
    }
}

TEST(RegionScoring, FactorThatIsNotANumberIsFatal)
{
    setTestConfig();
    Caches caches;
    char cname[] = "chr1";
    Starts sample = startsOf({1000});
    Starts control = startsOf({1000});
    Data data = newData();
    EXPECT_EXIT(fprintfTagData(stdout, sample, control, data, caches.pCache, caches.factCache, 1000, 1099, NAN,
                               caches.max_fact, caches.max_exp, cname),
                testing::ExitedWithCode(1), "^Error: Scaled control tags not a number in region chr1:1000-1099");
    freeData(data);
    releaseStarts(sample);
    releaseStarts(control);
}

} // namespace
