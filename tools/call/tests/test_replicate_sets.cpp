// The pieces of a replicate analysis that decide its figures: each split's
// own seed, the relaxed lists' ranks (ties by enrichment, then reads; equal
// candidates one rank), and the ratios over the pairs' counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "replicates.h"

namespace {

TEST(ReplicateSplits, EachSplitHasItsOwnSeedAndItsTwoHalves)
{
    CallOptions o;
    o.chip = {"a.bed", "b.bed"};
    o.chip_groups = {1, 1};
    o.seed = 7;
    std::map<uint64_t, std::set<int>> halves_by_seed;
    for (const ReplicateCall& c : replicateCalls(o))
        if (c.half >= 0) halves_by_seed[c.seed].insert(c.half);
    ASSERT_EQ(halves_by_seed.size(), 3u) << "the pooled reads and each replicate split apart";
    for (const auto& [seed, halves] : halves_by_seed) EXPECT_EQ(halves, (std::set<int>{0, 1}));
    o.seed = 8;
    for (const ReplicateCall& c : replicateCalls(o))
        if (c.half >= 0) {
            EXPECT_EQ(halves_by_seed.count(c.seed), 0u) << "another --seed, other splits";
        }
}

// Candidates on one contig, in position order: (log10 p, enrichment, reads).
struct Candidate {
    double log10_p, enrichment;
    int64_t chip;
    bool strand_rejected;
};

TEST(RelaxedList, RanksByPThenEnrichmentThenReadsTheWeakestOne)
{
    const std::vector<Candidate> given = {
        {-5, 3, 10, false}, {-5, 2, 10, false}, {-5, 3, 12, false}, {-8, 1, 5, false},
        {-5, 3, 10, false},  // as the first: the same rank
        {-1, 9, 99, false},  // above the relaxed p
        {-9, 9, 99, true}};  // one strand piled
    RunContigs run;
    run.contigs.resize(1);
    run.contigs[0].name = "chr1";
    PairEvidence evidence;
    std::vector<Score> scores;
    for (size_t i = 0; i < given.size(); i++) {
        Evidence e;
        e.contig = 0;
        e.start = static_cast<int>(1000 * i);
        e.stop = e.start + 100;
        e.chip = given[i].chip;
        evidence.candidates.push_back(e);
        Score s;
        s.log10_p = given[i].log10_p;
        s.enrichment = given[i].enrichment;
        s.strand_rejected = given[i].strand_rejected;
        scores.push_back(s);
    }
    std::vector<size_t> source;
    const PeakList list = relaxedList(run, evidence, scores, run, &source);
    EXPECT_EQ(source, (std::vector<size_t>{0, 1, 2, 3, 4}));
    std::vector<double> signals;
    for (const RankedPeak& p : list) signals.push_back(p.signal);
    // weakest first: 1 (enrichment 2), 2 and 2 (alike), 4 (more reads), 5 (the smallest p)
    EXPECT_EQ(signals, (std::vector<double>{2, 1, 4, 5, 2}));
}

// 200 peaks at the same places in every list; `reproducible` of them ranked
// alike in both lists of a pair, the rest at random.
PeakList rankedList(int reproducible, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(0, 100);
    PeakList list;
    for (int i = 0; i < 200; i++)
        list.push_back({0, 1000 * static_cast<int64_t>(i), 1000 * static_cast<int64_t>(i) + 300,
                        i < reproducible ? 1000.0 - i : noise(random)});
    return list;
}

TEST(ReplicateFigures, TheRatiosAreTheLargerCountOverTheSmaller)
{
    // in order: rep1, rep2, the pooled halves, rep1's halves, rep2's halves
    const std::vector<PeakList> lists = {rankedList(200, 1), rankedList(200, 1), rankedList(60, 2),
                                         rankedList(60, 3),  rankedList(120, 4), rankedList(120, 5),
                                         rankedList(40, 6),  rankedList(40, 7)};
    const ReplicateAnalysis a = analyseReplicates(rankedList(200, 1), lists, 2, 0.05, 1);
    ASSERT_EQ(a.self.size(), 2u);
    const double rep1 = static_cast<double>(a.self[0].idr.passing), rep2 = static_cast<double>(a.self[1].idr.passing);
    ASSERT_GT(rep1, rep2);
    ASSERT_GT(rep2, 0);
    EXPECT_DOUBLE_EQ(a.self_consistency_ratio, rep1 / rep2);
    ASSERT_GT(a.np, 0u);
    ASSERT_NE(a.nt, a.np);
    EXPECT_DOUBLE_EQ(a.rescue_ratio, static_cast<double>(std::max(a.nt, a.np)) / static_cast<double>(std::min(a.nt, a.np)));
}

}  // namespace
