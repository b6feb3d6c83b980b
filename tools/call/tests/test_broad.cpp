// Broad domains: the maximal runs and where they are linked or split, the
// domains of small read sets (patchy, apart, blacklisted, with a sharp peak,
// in a gain of both samples, ChIP against itself), their blocks and the
// q-values over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "broad_call.h"
#include "read_fixtures.h"
#include "broad_domains.h"
#include "broad_files.h"
#include "evidence.h"

namespace {

// The ChIP and the control are laid out with this fragment length in all the tests here. Half of
// it, 100 bases, is part of the slack given to a domain's edges.
constexpr int L = 200;

// The definition itself: the best segment of the whole (the first of the
// best), then the same on what lies left and right of it.
void referenceSegments(const std::vector<double>& x, size_t from, size_t to, double least, std::vector<Segment>& out)
{
    // Starting from 0 with a strict comparison below means that only a positive sum can win. An
    // empty range, or one without a positive score, leaves `best` at 0 and ends the recursion.
    double best = 0;
    size_t bf = 0, bl = 0;
    for (size_t a = from; a < to; a++) {
        double sum = 0;
        for (size_t b = a; b < to; b++) {
            sum += x[b];
            // A tie does not replace the earlier find, so the leftmost start wins, and for that
            // start the shortest end. For {3, -1, 3} the sums from the first score are 3, 2 and 5,
            // so the segment is 0 to 2 with score 5.
            if (sum > best) best = sum, bf = a, bl = b;
        }
    }
    if (best <= 0) return;
    // The left side is searched before the segment itself is stored and the right side after it,
    // so `out` comes out sorted by position without a sort.
    referenceSegments(x, from, bf, least, out);
    // A segment below `least` is left out of the result but still divides the range: its scores
    // are not offered again to the searches on either side.
    if (best >= least) out.push_back({bf, bl, best});
    referenceSegments(x, bl + 1, to, least, out);
}

TEST(MaximalSegments, AgreeWithTheRecursiveDefinition)
{
    std::mt19937 random(5);
    // The scores average -0.5, so long sums tend to fall and most inputs break into several
    // segments instead of one that covers everything.
    std::uniform_real_distribution<double> score(-3, 2);
    for (int trial = 0; trial < 300; trial++) {
        std::vector<double> x(1 + trial % 60);
        for (double& v : x) v = score(random);
        // With a bound of 0 every maximal segment must be returned; with 1.5 the weak ones must be
        // dropped. The lengths run from 1 to 60 and repeat, so both bounds meet short and long
        // inputs.
        const double least = trial % 3 == 0 ? 0 : 1.5;
        std::vector<Segment> expected;
        referenceSegments(x, 0, x.size(), least, expected);
        std::vector<Segment> got = maximalSegments(x, least);
        // A wrong count has to stop the test here, because the loop below indexes both vectors by
        // the same position.
        ASSERT_EQ(got.size(), expected.size()) << "trial " << trial;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].first, expected[i].first) << "trial " << trial;
            EXPECT_EQ(got[i].last, expected[i].last) << "trial " << trial;
            // The ends must match exactly, but a score is a sum of doubles and may differ in its
            // last digits when it is added up in another order.
            EXPECT_NEAR(got[i].score, expected[i].score, 1e-9) << "trial " << trial;
        }
    }
}

struct RunCase {
    const char* what;
    std::vector<double> scores;
    double split;  // DomainSettings::split_score
    // Both indices of a run are inclusive, so {0, 2} covers three scores and {0, 0} a single one.
    std::vector<std::pair<size_t, size_t>> runs;
};

class LinkedRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(LinkedRuns, LinkOnlyAcrossDipsTheEvidenceCannotTellApart)
{
    const RunCase& c = GetParam();
    DomainSettings s;
    // The same least score holds for all cases: it lets the 2.5 in {5, -3, 2.5} stand as a run of
    // its own and drops both 1.5 and 1.9 in the last case.
    s.least_score = 2;
    s.split_score = c.split;
    std::vector<std::pair<size_t, size_t>> got;
    for (const Segment& r : linkedRuns(c.scores, s)) got.push_back({r.first, r.last});
    EXPECT_EQ(got, c.runs) << c.what;
}

// A sum that takes in minus infinity stays minus infinity, so no run across it can outscore the
// runs beside it, however strong they are.
const double BARRIER = -INFINITY;

// {3, -1, 3} links because its sum, 5, beats either side, while {5, -3, 2.5} sums to 4.5, less
// than the 5 alone. With a split bound of 5, a dip that costs 9 over three scores is still bridged
// between sides of three, but one that costs 12 over four scores splits, being longer than its
// left side.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkedRuns,
    ::testing::Values(RunCase{"a dip smaller than either side", {3, -1, 3}, 100, {{0, 2}}},
                      RunCase{"a dip larger than one side", {5, -3, 2.5}, 100, {{0, 0}, {2, 2}}},
                      RunCase{"a dip larger than both sides", {3, -4, 3}, 100, {{0, 0}, {2, 2}}},
                      RunCase{"a long shallow dip between strong sides", {30, -1, -1, -1, -1, -1, -1, 30}, 100, {{0, 7}}},
                      RunCase{"the same dip, beyond the split bound", {30, -1, -1, -1, -1, -1, -1, 30}, 5, {{0, 0}, {7, 7}}},
                      RunCase{"a deep dip no longer than its sides", {10, 10, 10, -3, -3, -3, 10, 10, 10}, 5, {{0, 8}}},
                      RunCase{"a deep dip longer than one side", {10, 10, 10, -3, -3, -3, -3, 10, 10, 10, 10}, 5, {{0, 2}, {7, 10}}},
                      RunCase{"a barrier is never crossed", {30, BARRIER, 30}, 100, {{0, 0}, {2, 2}}},
                      RunCase{"runs below the least score", {1.5, -2, 1.9}, 100, {}}));

// A contig of 400 kb with one fragment per 100 bp in both samples, and in
// the ChIP one more fragment every `step` bases over each planted stretch
// (fold 1 + 100 / step; they may overlap).
struct Planted {
    // As `addEven` takes them, `start` is included and `end` is not.
    int start, end;
    int step;
};

struct Sample {
    ContigReads chip, control;
    DomainInput in;
    std::vector<std::pair<int64_t, int64_t>> blacklist;
};

constexpr int LENGTH = 400000;

Sample sample(const std::vector<Planted>& planted)
{
    Sample s;
    addEven(s.control, 0, LENGTH, 100);
    addEven(s.chip, 0, LENGTH, 100);
    for (const Planted& p : planted) addEven(s.chip, p.start, p.end, p.step);
    finish(s.chip);
    finish(s.control);
    s.in.length = LENGTH;
    s.in.fragment_length = L;
    // The ratio stays at 1 although planted fragments make the ChIP larger, because the two
    // backgrounds are equally deep: one fragment per 100 bases, which is also the density of 0.01
    // below.
    s.in.library_ratio = 1;
    s.in.control_density = 0.01;
    return s;
}

std::vector<Region> domainsOf(Sample& s)
{
    // The pointer is set here and not in `sample`, since a Sample that is copied or moved would
    // still point at the blacklist of the object it came from. This is why the argument is a
    // non-const reference.
    s.in.blacklist = &s.blacklist;
    return findDomains(s.chip, s.control, s.in, DomainSettings()).domains;
}

// Within a bin and half a fragment of the planted edge.
void expectNear(const Region& r, int start, int end)
{
    // `stop` is the last base of the region and the planted end is one past the last, hence the 1
    // added on the next line.
    EXPECT_NEAR(r.start, start, DomainSettings().bin + L / 2) << r.start << "-" << r.stop;
    EXPECT_NEAR(r.stop + 1, end, DomainSettings().bin + L / 2) << r.start << "-" << r.stop;
}

// The hole from 110000 to 112000 has to be bridged, and the tail, only 1.5x deep (1 + 100 / 200),
// has to be kept, or the end would fall short of 136000.
TEST(Domains, APatchyDomainIsOneDomainOverItsWholeExtent)
{
    // 2x, then a 2 kb hole at background, then 3x and a weaker tail
    Sample s = sample({{100000, 110000, 100}, {112000, 130000, 50}, {130000, 136000, 200}});
    std::vector<Region> d = domainsOf(s);
    ASSERT_EQ(d.size(), 1u);
    expectNear(d[0], 100000, 136000);
}

// Here 60 kb of plain background lie between two 3x stretches, against the 2 kb that the patchy
// domain must bridge.
TEST(Domains, DomainsApartOverLongBackgroundStayApart)
{
    Sample s = sample({{100000, 120000, 50}, {180000, 200000, 50}});
    std::vector<Region> d = domainsOf(s);
    ASSERT_EQ(d.size(), 2u);
    expectNear(d[0], 100000, 120000);
    expectNear(d[1], 180000, 200000);
}

TEST(Domains, NoDomainCrossesTheBlacklist)
{
    Sample s = sample({{100000, 140000, 50}});
    s.blacklist = {{119000, 121000}};
    std::vector<Region> d = domainsOf(s);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_LT(d[0].stop, 119000);
    // The first domain must end strictly before the blacklisted stretch. The second may begin half
    // a fragment before its end, at 120900, and no later than one bin after it.
    EXPECT_GE(d[1].start, 121000 - L / 2);
    EXPECT_LE(d[1].start, 121000 + DomainSettings().bin);
}

TEST(Domains, ASharpPeakInsideADomainIsAStrongPart)
{
    // The depths add up: 1 from the background, 2 from the domain and 20 from the peak make 23x
    // over 400 bases inside a domain of 3x.
    Sample s = sample({{100000, 130000, 50}, {115000, 115400, 5}});
    // `domainsOf` hands back the domains alone, so this test calls `findDomains` itself to see the
    // strong parts and has to set the blacklist pointer first.
    s.in.blacklist = &s.blacklist;
    ContigDomains found = findDomains(s.chip, s.control, s.in, DomainSettings());
    ASSERT_EQ(found.domains.size(), 1u);
    ASSERT_EQ(found.strong.size(), 1u);
    EXPECT_LE(found.strong[0].start, 115000);
    EXPECT_GE(found.strong[0].stop, 115400);
    // The strong part must hold the whole peak yet stay a small piece of the 30 kb domain, so
    // marking all of it as strong would fail.
    EXPECT_LT(found.strong[0].stop - found.strong[0].start, 1500);
}

// With a control, on a contig thinner than the genome: both samples at
// `chip_step` and `control_step` bases per fragment, the genome at
// `genome_density` fragments per base in both; the domains found and the
// depth share of the stretch around the contig's middle.
struct DepthCase {
    const char* what;
    int chip_step, control_step;
    double genome_density;
    std::vector<Planted> planted;
    std::vector<std::pair<int, int>> domains;
    double share;
};

class RegionalDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(RegionalDepth, ScalesTheGenomesFloor)
{
    const DepthCase& c = GetParam();
    Sample s;
    addEven(s.chip, 0, LENGTH, c.chip_step);
    addEven(s.control, 0, LENGTH, c.control_step);
    for (const Planted& p : c.planted) addEven(s.chip, p.start, p.end, p.step);
    finish(s.chip);
    finish(s.control);
    s.in.length = LENGTH;
    s.in.fragment_length = L;
    // One genome density serves both samples, so a difference between their shares of it can come
    // only from the two steps.
    s.in.control_density = s.in.chip_density = c.genome_density;
    std::vector<Region> got = domainsOf(s);
    ASSERT_EQ(got.size(), c.domains.size()) << c.what;
    for (size_t i = 0; i < got.size(); i++) expectNear(got[i], c.domains[i].first, c.domains[i].second);
    EXPECT_NEAR(regionalDepth(s.chip, s.control, 200000, 200000, s.in), c.share, 0.03) << c.what;
}

// In the first case both samples hold 0.01 fragments per base against 0.02, a share of 0.5; the
// domain's 0.015 would not reach the unscaled floor. In the second the shares are 1 and 0.5 and
// the larger one counts. In the third they are 0.25, held at 0.5, so the floor of 0.02 stays above
// the domain's 0.015.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegionalDepth,
    ::testing::Values(
        DepthCase{"a weak domain where both samples are thinner is measured against their depth", 100, 100, 0.02,
                  {{100000, 140000, 200}}, {{100000, 140000}}, 0.5},
        DepthCase{"a control thinner where the ChIP is not keeps the genome's floor", 100, 200, 0.01, {}, {}, 1},
        DepthCase{"a stretch thinner than the floor's share is held at that share", 100, 100, 0.04,
                  {{100000, 140000, 200}}, {}, 0.5}));

// Without a control, on a contig of 1.2 Mb with one ChIP fragment per 100 bp
// and the planted stretches on top (fold 1 + 100 / step): the expected
// domains, each within a bin and half a fragment of its edges.
struct SelfCase {
    const char* what;
    std::vector<Planted> planted;
    std::vector<std::pair<int, int>> domains;
};

class SelfBackgroundDomains : public ::testing::TestWithParam<SelfCase> {};

TEST_P(SelfBackgroundDomains, FollowTheChipsOwnDepth)
{
    const SelfCase& c = GetParam();
    constexpr int length = 1200000;
    ContigReads chip, none;
    addEven(chip, 0, length, 100);
    for (const Planted& p : c.planted) addEven(chip, p.start, p.end, p.step);
    finish(chip);
    DomainInput in;
    in.length = length;
    in.fragment_length = L;
    in.control_density = 0.01;  // the genome's, which one contig's domains barely move
    // The control passed to `findDomains` is empty, so this flag is what makes the ChIP's own
    // depth the background.
    in.chip_as_background = true;
    std::vector<Region> got = findDomains(chip, none, in, DomainSettings()).domains;
    ASSERT_EQ(got.size(), c.domains.size()) << c.what;
    for (size_t i = 0; i < got.size(); i++) expectNear(got[i], c.domains[i].first, c.domains[i].second);
}

// The long stretch is 1.33x deep. The domain inside it reaches 3.33x, which is 2.5 times its
// surroundings, so only the domain should be reported. In the last case a 1.5x domain lies 100 kb
// from a 5x one, whose reads must not raise the background enough to hide it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelfBackgroundDomains,
    ::testing::Values(
        SelfCase{"a deeper stretch longer than half the window is background", {{300000, 900000, 300}}, {}},
        SelfCase{"a domain inside it stands out of its depth", {{300000, 900000, 300}, {580000, 620000, 50}},
                 {{580000, 620000}}},
        SelfCase{"a 150-kb domain, a minority of its window, is one domain", {{500000, 650000, 100}}, {{500000, 650000}}},
        SelfCase{"a weak domain beside a strong one is found", {{400000, 500000, 25}, {600000, 630000, 200}},
                 {{400000, 500000}, {600000, 630000}}}));

// The domains of a sample, measured and scored as the call does, with the
// genome's tests of this one contig.
std::vector<Score> scoresOf(Sample& s)
{
    Background b;
    // Unlike the ratio used to find the domains, this one comes from the actual counts, so planted
    // reads raise the expectation too: 4200 ChIP fragments over 4000 in the control give 1.05.
    b.library_ratio = static_cast<double>(s.chip.all.size()) / s.control.all.size();
    b.control_density = s.control.all.size() / static_cast<double>(LENGTH);
    b.tests = LENGTH / BASES_PER_TEST;
    std::vector<Score> scores;
    for (const Region& r : domainsOf(s)) scores.push_back(scoreDomain(measureRegion(r, s.chip, s.control, LENGTH, L), b));
    assignQValues(scores, b.tests);
    return scores;
}

size_t significant(const std::vector<Score>& scores)
{
    // The q-values are kept as log10, so the bound of 0.05 becomes about -1.3, and smaller means
    // more significant.
    return std::count_if(scores.begin(), scores.end(), [](const Score& x) { return x.log10_q <= std::log10(0.05); });
}

TEST(DomainScores, AWeakLongDomainPassesAndTheSameInBothSamplesDoesNot)
{
    Sample s = sample({{100000, 160000, 300}});  // 1.33x
    EXPECT_EQ(significant(scoresOf(s)), 1u);

    // a 3x gain over 100 kb in both samples, and ChIP against itself
    Sample gain = sample({{100000, 200000, 50}});
    // Both samples now hold the same 6000 starts, 4000 of background and 2000 planted, so the
    // library ratio is exactly 1 and the gain shows up in the expectation as much as in the count.
    gain.control = gain.chip;
    EXPECT_EQ(significant(scoresOf(gain)), 0u);
    Sample itself = sample({{100000, 130000, 50}, {200000, 201000, 10}});
    itself.control = itself.chip;
    EXPECT_EQ(significant(scoresOf(itself)), 0u);
}

TEST(DomainScores, QValuesAreMonotoneInP)
{
    Sample s = sample({{50000, 51500, 40}, {100000, 103000, 50}, {150000, 180000, 200}, {250000, 252000, 25}});
    std::vector<Score> scores = scoresOf(s);
    // With fewer scores the pairs compared below could be too few to show anything.
    ASSERT_GE(scores.size(), 3u);
    for (const Score& a : scores)
        for (const Score& b : scores)
            if (a.log10_p < b.log10_p) {
                // Equal q-values are allowed, because `assignQValues` carries the smallest q down
                // from the larger p-values. With 100 tests, log10 p of -3 and -2.9 give -1 and
                // about -1.2, and both end up at -1.2.
                EXPECT_LE(a.log10_q, b.log10_q);
            }
}

struct BlockCase {
    const char* what;
    std::vector<std::pair<int, int>> blocks;  // inclusive, in a domain [1000, 1999]
    // The thick end is one past the last base: a last part that stops at 1549 gives 1550.
    int thick_start, thick_end;
    std::vector<int> sizes, starts;
};

class BedBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BedBlocks, SpanTheDomainFromEndToEnd)
{
    const BlockCase& c = GetParam();
    Evidence e;
    e.start = 1000;
    e.stop = 1999;
    // The contig and the score are null, so the blocks have to come from the domain's bounds and
    // its strong parts alone.
    Domain d{nullptr, &e, nullptr, c.blocks};
    Blocks b = bedBlocks(d);
    EXPECT_EQ(b.thick_start, c.thick_start) << c.what;
    EXPECT_EQ(b.thick_end, c.thick_end) << c.what;
    EXPECT_EQ(b.sizes, c.sizes) << c.what;
    EXPECT_EQ(b.starts, c.starts) << c.what;
}

// Blocks must reach both ends of the domain, so an end without a strong part gets a block of one
// base: parts inside [1000, 1999] are framed by blocks at offsets 0 and 999. Without any part, one
// block spans the domain and the thick range is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, BedBlocks,
    ::testing::Values(BlockCase{"no strong part", {}, 1000, 1000, {1000}, {0}},
                      BlockCase{"parts inside", {{1200, 1299}, {1500, 1549}}, 1200, 1550, {1, 100, 50, 1}, {0, 200, 500, 999}},
                      BlockCase{"parts at both ends", {{1000, 1099}, {1900, 1999}}, 1000, 2000, {100, 100}, {0, 900}},
                      BlockCase{"one part over it all", {{1000, 1999}}, 1000, 2000, {1000}, {0}}));

TEST(DomainBlocks, TheStrongPartsAndTheSharpCallsInsideJoined)
{
    RunContigs run;
    run.contigs.resize(2);
    run.contigs[0].name = "chrA";
    run.contigs[1].name = "chrB";
    PairEvidence pair;
    pair.figures.mappable_bases = 1e6;
    pair.figures.chip_fragments = pair.figures.control_fragments = 10000;
    Evidence d;
    // With 10000 fragments in each sample, 400 against 100 is a fourfold excess, ample for the
    // domain to be reported at 0.05.
    d.contig = 1, d.start = 10000, d.stop = 19999, d.chip = 400, d.span = 10200, d.control = 100;
    pair.domains = {d};
    pair.domain_parts = {{1, 11000, 11999}, {1, 15000, 15199}};
    auto call = [](int contig, int start, int stop) {
        Call c{nullptr, {}, {}};
        c.evidence.contig = contig, c.evidence.start = start - 50, c.evidence.stop = stop + 50;  // counted over more
        c.evidence.peak_start = start, c.evidence.peak_stop = stop;
        return c;
    };
    // before it, on the other contig at the same place, overlapping a part, across its end
    std::vector<Call> sharp = {call(0, 12000, 12300), call(1, 9000, 9300), call(1, 11900, 12100), call(1, 19900, 20200)};
    DomainCalls calls = callDomains(pair, run, sharp, 0.05, 1);
    ASSERT_EQ(calls.reported.size(), 1u);
    EXPECT_EQ(*calls.reported[0].contig, "chrB");
    // The part up to 11999 and the call from 11900 to 12100 merge, and the last call is cut at the
    // domain's end. Using the wider counted bounds would give 12150 instead of 12100, and ignoring
    // the contig would stretch the first block to 12300.
    const std::vector<std::pair<int, int>> expected = {{11000, 12100}, {15000, 15199}, {19900, 19999}};
    EXPECT_EQ(calls.reported[0].blocks, expected);
}

TEST(DomainFiles, ManyLinesOnManyThreadsStayWholeAndInOrder)
{
    const std::string contig = "chrA";
    // The vector has its full size from the start because the domains keep pointers into it, which
    // growth would leave dangling.
    std::vector<Evidence> evidence(40000);
    const Score score;
    std::vector<Domain> domains;
    for (size_t i = 0; i < evidence.size(); i++) {
        evidence[i].start = static_cast<int>(10 * i);
        evidence[i].stop = static_cast<int>(10 * i + 4);
        domains.push_back({&contig, &evidence[i], &score, {}});
    }
    char path[] = "/tmp/broad_lines_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Only the unique name is needed, as the writer opens the file by its path.
    close(fd);
    writeBroadPeak(path, "x", domains, 3);
    std::ifstream in(path);
    std::string line;
    size_t i = 0;
    for (; std::getline(in, line); i++) {
        // An inclusive stop of 10 * i + 4 is written as the exclusive end 10 * i + 5. Position and
        // name both depend on `i`, so a line that is lost, torn or out of place shows up here.
        const std::string expected = "chrA\t" + std::to_string(10 * i) + "\t" + std::to_string(10 * i + 5) + "\t" +
                                     domainName("x", i) + "\t";
        ASSERT_EQ(line.compare(0, expected.size(), expected), 0) << "line " << i << ": " << line;
    }
    // After the loop `i` is the number of lines read, so this catches a file that was cut short,
    // which the comparison above cannot see.
    EXPECT_EQ(i, domains.size());
    std::remove(path);
}

}  // namespace
