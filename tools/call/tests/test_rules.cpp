// Each rule of the scoring pinned by rows at its bound and on each side of
// it, with values derived by hand: the Poisson background's genome-wide
// floor and library-size ratio, the doubled smaller p, the widened control
// windows, the one-strand pile bound, the reverse-strand fragment start, the
// ChIP-control correlation, the swapped pair, the blacklist overlap, the
// header's escapes and the off-genome warning's bound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "contig_reads.h"
#include "evidence.h"
#include "fixtures.h"
#include "held_fragments.h"
#include "held_reads.h"
#include "pair_evidence.h"
#include "prep.h"
#include "prepared.h"
#include "run_contigs.h"
#include "significance.h"
#include "values.h"

namespace {

constexpr int L = 200;

// A region of 100 positions read by fragments of 201 bases (span 300), with
// no summit pile: only the region's own count decides.
Evidence regionEvidence(int64_t chip, double local_control)
{
    Evidence e;
    e.start = 1000;
    e.stop = 1099;
    e.span = 300;
    e.chip = e.forward = chip;
    e.reverse = 0;
    e.control = local_control;
    return e;
}

struct BackgroundCase {
    const char* what;
    double local_control, density, ratio;
    double lambda;  // by hand: ratio x max(local, density x 300)
};

TEST(ScoreRules, TheBackgroundIsTheDenserOfLocalAndGenomeWideControlTimesTheLibraryRatio)
{
    const BackgroundCase cases[] = {
        {"local above the floor", 0.05, 1e-4, 2, 0.10},
        {"local below the floor", 0.01, 1e-4, 2, 0.06},
        {"no local control at all", 0, 1e-4, 2, 0.06},
        {"at the floor", 0.03, 1e-4, 1, 0.03},
        {"smaller ChIP library", 0.05, 0, 0.5, 0.025},
    };
    for (const BackgroundCase& c : cases) {
        Background b;
        b.control_density = c.density;
        b.library_ratio = c.ratio;
        Score s = scoreRegion(regionEvidence(1, c.local_control), b);
        EXPECT_NEAR(s.lambda, c.lambda, 1e-12) << c.what;
        // One fragment against lambda: P(X >= 1) = 1 - e^-lambda, doubled
        // for taking the smaller of the region's and the summit's p.
        EXPECT_NEAR(s.log10_p, std::log10(2 * (1 - std::exp(-c.lambda))), 1e-9) << c.what;
    }
}

TEST(ScoreRules, TheSmallerPIsDoubledAndNeverAboveOne)
{
    Background b;
    b.control_density = 0;
    Evidence e = regionEvidence(1, 0.7);  // P(X >= 1) = 1 - e^-0.7 = 0.503: doubled past 1
    EXPECT_EQ(scoreRegion(e, b).log10_p, 0);
    // The summit's pile the smaller p: 3 fragments over one fragment length
    // against 0.01 there, the region's count nowhere near it.
    e.summit_height = 3;
    e.summit_control = 0.01;
    const double lambda = 0.01;
    const double tail = 1 - std::exp(-lambda) * (1 + lambda + lambda * lambda / 2);
    EXPECT_NEAR(scoreRegion(e, b).log10_p, std::log10(2 * tail), 1e-6);
}

struct PileCase {
    int64_t forward, reverse, piled;
    bool rejected;
};

// Mostly one strand (the split rarer than 1 in 100) and more than half of its
// reads within an eighth of a fragment: copies, never significant.
TEST(ScoreRules, OneStrandPilesAreRejectedAboveHalfTheirReads)
{
    const PileCase cases[] = {
        {12, 1, 7, true},    // split P = 2 x 14 / 8192 = 0.0034; 7 of 12 piled
        {12, 1, 6, false},   // exactly half piled
        {10, 3, 10, false},  // split P = 2 x 378 / 8192 = 0.092: both strands
        {13, 0, 13, true},
    };
    Background b;
    b.control_density = 1e-6;
    for (const PileCase& c : cases) {
        Evidence e = regionEvidence(c.forward + c.reverse, 0.01);
        e.forward = c.forward;
        e.reverse = c.reverse;
        e.piled = c.piled;
        Score s = scoreRegion(e, b);
        EXPECT_EQ(s.strand_rejected, c.rejected) << c.forward << "/" << c.reverse << " piled " << c.piled;
        if (c.rejected) {
            EXPECT_EQ(s.log10_p, 0);
        }
    }
}

struct ControlCase {
    const char* what;
    int offset;      // of the ten control starts past the span's last position
    double densest;  // by hand: 10 x 200 / the widened window's length
};

// The span [50000, 50199] (200 positions) on a 1 Mb contig, widened by 0,
// 500, 5000 and 25000 on each side.
TEST(ScoreRules, TheLocalControlIsTheDensestWidenedWindowScaledToTheSpan)
{
    const ControlCase cases[] = {
        {"inside the span", -100, 10},
        {"within 500", 300, 10.0 * 200 / 1200},
        {"just past 500", 501, 10.0 * 200 / 10200},
        {"within 5 kb", 3000, 10.0 * 200 / 10200},
        {"within 25 kb", 20000, 10.0 * 200 / 50200},
        {"at 25 kb", 25000, 10.0 * 200 / 50200},
        {"beyond 25 kb", 25001, 0},
    };
    for (const ControlCase& c : cases) {
        ContigReads control;
        for (int i = 0; i < 10; i++) control.all.push_back(50199 + c.offset);
        EXPECT_NEAR(localControl(control, 50000, 50199, 1000000, L), c.densest, 1e-12) << c.what;
    }
}

// The preparation holds each read's 5' end; a reverse read's fragment ends
// there and starts a fragment length before.
TEST(ContigReadRules, AReverseReadsFragmentEndsAtIts5PrimeEnd)
{
    StrandEnds ends;
    ends.length = 5000;
    ends.forward = {500};
    ends.reverse = {1000, 1000};
    ContigReads reads = contigReads(ends, L, 1);
    EXPECT_EQ(reads.forward, std::vector<int32_t>({500}));
    EXPECT_EQ(reads.reverse, std::vector<int32_t>({801}));  // covers 801 .. 1000
    EXPECT_EQ(reads.all, std::vector<int32_t>({500, 801}));
    EXPECT_EQ(reads.capped_away, 1);
}

// Pearson's r of the ChIP and control counts in bins, two-pass.
double pearson(const std::vector<double>& x, const std::vector<double>& y)
{
    double mx = 0, my = 0;
    for (size_t i = 0; i < x.size(); i++) mx += x[i] / x.size(), my += y[i] / y.size();
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < x.size(); i++)
        sxy += (x[i] - mx) * (y[i] - my), sxx += (x[i] - mx) * (x[i] - mx), syy += (y[i] - my) * (y[i] - my);
    return sxy / std::sqrt(sxx * syy);
}

PairFigures binned(const std::vector<double>& x, const std::vector<double>& y)
{
    PairFigures f;
    for (size_t i = 0; i < x.size(); i++) {
        f.n++;
        f.sx += x[i], f.sy += y[i], f.sxx += x[i] * x[i], f.syy += y[i] * y[i], f.sxy += x[i] * y[i];
    }
    return f;
}

TEST(PairRules, TheCorrelationIsPearsonsOfTheBinsAndZeroWithoutSpread)
{
    const std::vector<double> chip = {1, 2, 3, 4, 10}, control = {2, 4, 5, 9, 12};
    EXPECT_NEAR(binned(chip, control).correlation(), pearson(chip, control), 1e-12);
    EXPECT_NEAR(binned(chip, chip).correlation(), 1, 1e-12);
    PairFigures halves = binned({1, 2}, {2, 4});
    halves.add(binned({3, 4, 10}, {5, 9, 12}));
    EXPECT_NEAR(halves.correlation(), pearson(chip, control), 1e-12);
    EXPECT_EQ(binned(chip, {3, 3, 3, 3, 3}).correlation(), 0);  // a flat control: undefined, no warning
}

TEST(PairRules, TheSwappedPairSwapsEveryCountAndSample)
{
    RunContigs run;
    run.dir = "/r";
    run.chip_reads = 100;
    run.control_reads = 300;
    run.chip_held = std::make_shared<HeldReads>(std::vector<int64_t>{1000});
    run.control_held = std::make_shared<HeldReads>(std::vector<int64_t>{1000});
    run.chip_pairs = std::make_shared<HeldFragments>(std::vector<int64_t>{1000});
    run.control_pairs = std::make_shared<HeldFragments>(std::vector<int64_t>{1000});
    RunContig c;
    c.stem = "chr1";
    c.chip_reads = 40;
    c.control_reads = 90;
    run.contigs.push_back(c);
    RunContigs swapped = swappedRun(run);
    EXPECT_EQ(swapped.chip_reads, 300);
    EXPECT_EQ(swapped.control_reads, 100);
    EXPECT_EQ(swapped.chip_held, run.control_held);
    EXPECT_EQ(swapped.control_held, run.chip_held);
    EXPECT_EQ(swapped.contigs[0].chip_reads, 90);
    EXPECT_EQ(swapped.contigs[0].control_reads, 40);
    EXPECT_EQ(swapped.chip_pairs, run.control_pairs);
    EXPECT_EQ(swapped.control_pairs, run.chip_pairs);
}

std::string bedRead(int start, bool reverse)
{
    return "chr1\t" + std::to_string(start) + "\t" + std::to_string(start + 36) + "\t.\t0\t" + (reverse ? "-" : "+") +
           "\n";
}

// A prepared one-contig run with one pile of ChIP reads; `warnings` gets
// what the preparation warns of.
RunContigs preparedPile(const TempDir& dir, const std::string& extra_chip = "", FILE* warnings = nullptr)
{
    std::string chip = extra_chip, control;
    for (int i = 0; i < 30; i++) chip += bedRead(150000 + 7 * i, i % 2 == 1);
    for (int p = 5000; p < 300000; p += 5000) control += bedRead(p, p % 10000 == 0);
    writeText(dir.path("chip.bed"), chip);
    writeText(dir.path("control.bed"), control);
    writeText(dir.path("g.sizes"), "chr1\t300000\n");
    PrepOptions o;
    o.chip = dir.path("chip.bed");
    o.control = dir.path("control.bed");
    o.chrom_sizes = dir.path("g.sizes");
    o.outdir = dir.path("run");
    o.fragment_length = L;
    o.hold_reads = true;
    FILE* quiet = std::fopen("/dev/null", "w");
    PreparedRun made = runPrep(o, quiet, warnings != nullptr ? warnings : quiet);
    std::fclose(quiet);
    return runContigsOf(made);
}

struct BlacklistCase {
    const char* what;
    int64_t from_start, from_stop;  // the interval [start + a, stop + b) around the pile's region
    bool reported;
};

// Blacklist intervals are half-open, regions inclusive: one shared base is an
// overlap.
TEST(PairRules, ARegionOverlappingTheBlacklistByOneBaseIsNotReported)
{
    TempDir dir;
    RunContigs run = preparedPile(dir);
    Progress progress;
    ASSERT_EQ(collectEvidence({&run}, EvidenceSettings(), progress)[0].candidates.size(), 1u);
    const Evidence pile = collectEvidence({&run}, EvidenceSettings(), progress)[0].candidates[0];
    const BlacklistCase cases[] = {
        {"ends where the region starts", -50 - (pile.stop - pile.start), 0 - (pile.stop - pile.start), true},
        {"holds the region's first base", -50 - (pile.stop - pile.start), 1 - (pile.stop - pile.start), false},
        {"starts on the region's last base", 0, 50, false},
        {"starts just past it", 1, 50, true},
    };
    for (const BlacklistCase& c : cases) {
        run.contigs[0].blacklist = {{pile.stop + c.from_start, pile.stop + c.from_stop}};
        PairEvidence pair = collectEvidence({&run}, EvidenceSettings(), progress)[0];
        EXPECT_EQ(pair.candidates.size(), c.reported ? 1u : 0u) << c.what;
        EXPECT_EQ(pair.figures.blacklisted, c.reported ? 0 : 1) << c.what;
    }
}

TEST(FileRules, HeaderValuesEscapeTabsNewlinesAndBackslashes)
{
    EXPECT_EQ(escapedValue("a\tb\\c\nd\re"), "a\\tb\\\\c\\nd\\re");
    EXPECT_EQ(escapedValue("plain value"), "plain value");
}

struct OffGenomeCase {
    int on_genome, off_genome;
    bool warned;  // more than 1 % of the reads on contigs the genome lacks
};

TEST(FileRules, ReadsOffTheGenomeAreWarnedOfAboveOnePercent)
{
    // The pile's 30 reads are on the genome; the rest pad the counts.
    const OffGenomeCase cases[] = {{99, 1, false}, {100, 1, false}, {98, 2, true}, {199, 2, false}, {198, 3, true}};
    for (const OffGenomeCase& c : cases) {
        TempDir dir;
        std::string extra;
        for (int i = 0; i < c.on_genome - 30; i++) extra += bedRead(10000 + 300 * i, i % 2 == 1);
        for (int i = 0; i < c.off_genome; i++) extra += "chrUn\t" + std::to_string(100 * i) + "\t" +
                                                       std::to_string(100 * i + 36) + "\t.\t0\t+\n";
        FILE* warnings = std::tmpfile();
        preparedPile(dir, extra, warnings);
        std::rewind(warnings);
        char text[512] = "";
        const bool warned = std::fgets(text, sizeof text, warnings) != nullptr;
        std::fclose(warnings);
        EXPECT_EQ(warned, c.warned) << c.off_genome << " of " << c.on_genome + c.off_genome << ": " << text;
    }
}

}  // namespace
