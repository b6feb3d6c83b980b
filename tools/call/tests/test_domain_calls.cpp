// A domain's statistic, its cut-off and its blocks, on hand-made evidence:
// the Poisson tail against a direct sum, a pile of copies refused, the
// q-value's bound inclusive, and blocks that touch joined.
#include <gtest/gtest.h>

#include <cmath>

#include "broad_call.h"

namespace {

// log10 P(X >= k) for X Poisson(lambda), summed term by term from k up.
double directUpperTail(int k, double lambda)
{
    double sum = 0;
    for (int i = k; i < k + 400; i++) sum += std::exp(-lambda + i * std::log(lambda) - std::lgamma(i + 1.0));
    return std::log10(sum);
}

TEST(DomainScore, TheDomainsFragmentsAgainstItsExpectation)
{
    Background b;
    b.library_ratio = 2;
    b.control_density = 0.001;
    Evidence e;
    e.chip = 30;
    e.span = 1000;
    e.control = 6;  // above the floor of 1: the expectation is 2 * 6
    const Score s = scoreDomain(e, b);
    EXPECT_DOUBLE_EQ(s.lambda, 12);
    EXPECT_DOUBLE_EQ(s.enrichment, 2.5);
    EXPECT_NEAR(s.log10_p, directUpperTail(30, 12), 1e-9);
    e.control = 0;  // none: the genome-wide floor, 0.001 * 1000
    EXPECT_NEAR(scoreDomain(e, b).log10_p, directUpperTail(30, 2), 1e-9);
}

// Duplicates kept (pairs of CUT&Tag): a domain is refused when more than
// half its fragments are copies of one, as a sharp candidate of pairs is.
TEST(DomainScore, APileOfCopiesOfOneFragmentIsNoDomain)
{
    Background b;
    b.control_density = 0.001;
    Evidence e;
    e.chip = 30;
    e.span = 1000;
    for (const auto& [copies, refused] : {std::pair{15, false}, {16, true}}) {
        e.copies = copies;
        const Score s = scoreDomain(e, b);
        EXPECT_EQ(s.strand_rejected, refused) << copies;
        EXPECT_EQ(s.log10_p == 0, refused) << copies;
    }
}

// One domain on chrB of 10 kb, a part of it strong and a sharp call inside.
struct OneDomain {
    RunContigs run;
    PairEvidence pair;

    OneDomain(int64_t chip)
    {
        run.contigs.resize(2);
        run.contigs[0].name = "chrA";
        run.contigs[1].name = "chrB";
        pair.figures.mappable_bases = 1e6;
        pair.figures.chip_fragments = pair.figures.control_fragments = 10000;
        Evidence d;
        d.contig = 1, d.start = 10000, d.stop = 19999, d.chip = chip, d.span = 10200, d.control = 100;
        pair.domains = {d};
    }
};

Call sharpCall(int contig, int start, int stop)
{
    Call c{nullptr, {}, {}};
    c.evidence.contig = contig, c.evidence.start = start, c.evidence.stop = stop;
    c.evidence.peak_start = start, c.evidence.peak_stop = stop;
    return c;
}

TEST(DomainCalls, BlocksThatTouchAreOne)
{
    OneDomain one(400);
    one.pair.domain_parts = {{1, 15000, 15199}};
    const std::vector<Call> sharp = {sharpCall(1, 15200, 15399), sharpCall(1, 17000, 17099)};
    DomainCalls calls = callDomains(one.pair, one.run, sharp, 0.05, 1);
    ASSERT_EQ(calls.reported.size(), 1u);
    const std::vector<std::pair<int, int>> expected = {{15000, 15399}, {17000, 17099}};
    EXPECT_EQ(calls.reported[0].blocks, expected);
}

// q at most the FDR passes: at an FDR of 1 so does a domain of p = 1.
TEST(DomainCalls, TheCutOffHoldsTheDomainsAtIt)
{
    OneDomain none(0);
    DomainCalls calls = callDomains(none.pair, none.run, {}, 1, 1);
    ASSERT_EQ(calls.scores.size(), 1u);
    EXPECT_EQ(calls.scores[0].log10_q, 0);
    EXPECT_EQ(calls.passing, 1u);
    EXPECT_EQ(calls.reported.size(), 1u);
    EXPECT_EQ(callDomains(none.pair, none.run, {}, 0.5, 1).passing, 0u);
}

}  // namespace
