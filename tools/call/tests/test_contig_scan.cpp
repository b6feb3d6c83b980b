// The engine driven over one contig of a run directory made by the
// preparation: every window gets a threshold, and a contig whose control
// regression is unusable is scored, not skipped.
#include <gtest/gtest.h>

#include <sstream>

#include "contig_scan.h"
#include "fixtures.h"
#include "layout.h"
#include "pair_evidence.h"
#include "prep.h"
#include "run_contigs.h"

namespace {

std::string bedLine(const char* contig, int start, bool reverse)
{
    std::ostringstream line;
    line << contig << '\t' << start << '\t' << start + 36 << "\t.\t0\t" << (reverse ? '-' : '+') << '\n';
    return line.str();
}

RunContigs prepared(const TempDir& dir, const std::string& chip, const std::string& control, int64_t length)
{
    writeText(dir.path("chip.bed"), chip);
    writeText(dir.path("control.bed"), control);
    writeText(dir.path("g.sizes"), "chr1\t" + std::to_string(length) + "\n");
    PrepOptions o;
    o.chip = dir.path("chip.bed");
    o.control = dir.path("control.bed");
    o.chrom_sizes = dir.path("g.sizes");
    o.outdir = dir.path("run");
    o.fragment_length = 200;
    o.hold_reads = true;
    FILE* quiet = std::fopen("/dev/null", "w");
    PreparedRun made = runPrep(o, quiet);
    std::fclose(quiet);
    return runContigsOf(made);
}

bool covers(const std::vector<Region>& regions, int position)
{
    for (const Region& r : regions)
        if (r.start <= position && position <= r.stop) return true;
    return false;
}

// The job makes the ChIP's signal from the reads it loaded rather than read
// the track the preparation wrote: the two must agree change point for
// change point, duplicates (which the track counts) and both contig ends included.
TEST(ContigScan, TheSignalMadeFromTheReadsIsTheTrackThePreparationWrote)
{
    TempDir dir;
    std::string chip, control;
    for (int copy = 0; copy < 3; copy++) chip += bedLine("chr1", 5000, false);  // duplicates
    chip += bedLine("chr1", 10, true) + bedLine("chr1", 0, false) + bedLine("chr1", 99950, false);
    for (int p = 20000; p < 21000; p += 37) chip += bedLine("chr1", p, p % 2 == 0);
    control = bedLine("chr1", 40000, false);
    RunContigs run = prepared(dir, chip, control, 100000);
    const ContigInputs in = loadContigInputs(run, 0, 1);
    std::string made;
    in.engine.forEachSignalStep(
        [&](int pos, int height) { made += "chr1\t" + std::to_string(pos) + "\t" + std::to_string(height) + "\n"; });
    EXPECT_EQ(made, readText(layout::signalFile(run.dir, run.contigs[0].stem)));
    EXPECT_EQ(in.engine.chip_starts.size(), 3u + 3u + 28u);
    EXPECT_EQ(in.chip.all.size(), 1u + 3u + 28u);  // the copies capped at one
}

// Pairs have their own lengths, which the held reads do not give: the job
// makes their signal from the pairs the preparation held, and it must be
// the track the preparation writes, line for line.  Two copies of a
// fragment, fragments ending in another order than they start, one ending
// at the contig's end, and a contig without pairs (its track is that of its
// reads); the same when the tracks are not written, as in a call.
TEST(ContigScan, TheSignalMadeFromTheHeldPairsIsTheTrackThePreparationWrote)
{
    TempDir dir;
    auto pair = [](const char* name, int first, int second, int second_bases) {
        const std::string length = std::to_string(second + second_bases - first);
        return std::make_pair(std::string(name) + "\t99\tchr1\t" + std::to_string(first) + "\t60\t36M\t=\t" +
                                  std::to_string(second) + "\t" + length + "\t*\t*\n",
                              std::string(name) + "\t147\tchr1\t" + std::to_string(second) + "\t60\t" +
                                  std::to_string(second_bases) + "M\t=\t" + std::to_string(first) + "\t-" + length +
                                  "\t*\t*\n");
    };
    const auto d1 = pair("d1", 101, 301, 36), d2 = pair("d2", 101, 301, 36);  // [100, 336) twice
    const auto c1 = pair("c1", 151, 201, 40);    // [150, 240): ends first
    const auto c2 = pair("c2", 201, 501, 36);    // [200, 536)
    const auto e1 = pair("e1", 9801, 9965, 36);  // [9800, 10000): the contig's last base
    writeAlignments(dir.path("pairs.bam"),
                    "@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:chr1\tLN:10000\n@SQ\tSN:chr2\tLN:5000\n" + d1.first +
                        d2.first + c1.first + c1.second + c2.first + d1.second + d2.second + c2.second + e1.first +
                        e1.second,
                    "wb");
    auto prepare = [&](const char* outdir, bool tracks) {
        PrepOptions o;
        o.chip = o.control = dir.path("pairs.bam");
        o.outdir = dir.path(outdir);
        o.window_size = 1000;
        o.hold_reads = true;
        o.signal_files = tracks;
        FILE* quiet = std::fopen("/dev/null", "w");
        RunContigs run = runContigsOf(runPrep(o, quiet));
        std::fclose(quiet);
        return run;
    };
    const RunContigs written = prepare("written", true), held = prepare("held", false);
    ASSERT_TRUE(written.signal_of_pairs && held.signal_of_pairs);
    for (size_t c = 0; c < written.contigs.size(); c++) {
        const std::string track = readText(layout::signalFile(written.dir, written.contigs[c].stem));
        for (const RunContigs* run : {&written, &held}) {
            const ContigInputs in = loadContigInputs(*run, c, 1);
            std::string made;
            in.engine.forEachSignalStep([&](int pos, int height) {
                made += run->contigs[c].stem + "\t" + std::to_string(pos) + "\t" + std::to_string(height) + "\n";
            });
            EXPECT_EQ(made, track) << run->contigs[c].stem << (run == &held ? ", tracks not written" : "");
        }
    }
    EXPECT_NE(readText(layout::signalFile(written.dir, "chr1")), "");
}

struct ThresholdCase {
    int reads;
    double mappable;
    int expected;
};

// Rows at the mean + 3 SD bound and on each side of it, the floor and the
// ceiling of the range (fragment length 250, thresholds 2 to 12).
TEST(ContigScan, AWindowsThresholdIsTheLowestAboveItsBackground)
{
    const ThresholdCase cases[] = {
        {0, 100000, 2},      // no reads: the lowest threshold
        {10, 0, 2},          // nothing mappable
        {40, 100000, 2},     // mean 0.1: 1.05 rounds up to 2
        {400, 100000, 4},    // mean 1: exactly 4
        {401, 100000, 5},    // just above it
        {399, 100000, 4},    // just below it
        {1600, 100000, 10},  // mean 4: 4 + 6
        {400, 50000, 7},     // half the bases mappable: mean 2, 6.24
        {4000, 100000, 12},  // mean 10, 19.5: the highest threshold
    };
    for (const ThresholdCase& c : cases)
        EXPECT_EQ(backgroundThreshold(c.reads, c.mappable, 250, 2, 12), c.expected)
            << c.reads << " reads on " << c.mappable << " bases";
}

// A window holding nothing but one pile of reads: its background is the
// lowest threshold, and the pile comes out as a region.
TEST(ContigScan, ASparseWindowWithAPileGetsARegion)
{
    TempDir dir;
    std::string chip, control;
    for (int i = 0; i < 6; i++) chip += bedLine("chr1", 150000 + 15 * i, i % 2 == 1);
    for (int p = 5000; p < 300000; p += 20000) control += bedLine("chr1", p, false);
    RunContigs run = prepared(dir, chip, control, 300000);
    ContigScan scan = scanContig(run.contigs[0], loadContigInputs(run, 0, 1).engine, run.window_size, run.fragment_length, ScanSettings());
    EXPECT_TRUE(covers(scan.regions, 150050));
}

// A deep window, its reads spread evenly but for one pile: random reads at
// this depth cover it end to end at the low thresholds, and a threshold
// taken there would make the whole window one region.  The pile must come
// out on its own.
TEST(ContigScan, ADeepWindowGetsAThresholdAboveItsBackground)
{
    TempDir dir;
    std::string chip, control;
    for (int p = 0; p < 99800; p += 10) chip += bedLine("chr1", p, p % 20 == 0);  // fragment coverage 20
    for (int i = 0; i < 400; i++) chip += bedLine("chr1", 50000 + (i % 40), i % 2 == 1);
    for (int p = 0; p < 99800; p += 10) control += bedLine("chr1", p, p % 20 == 0);
    RunContigs run = prepared(dir, chip, control, 100000);
    ContigScan scan = scanContig(run.contigs[0], loadContigInputs(run, 0, 1).engine, run.window_size, run.fragment_length, ScanSettings());
    EXPECT_TRUE(covers(scan.regions, 50100));
    for (const Region& r : scan.regions) EXPECT_LT(r.stop - r.start, 5000) << r.start << "-" << r.stop;
}

struct SlopeCase {
    const char* what;
    int chip_odd, chip_even, control_odd, control_even;  // reads in each 100 kb bin
};

class SlopeFallback : public ::testing::TestWithParam<SlopeCase> {};

// Binned ChIP against control with a negative slope, or with no spread in
// the control at all: the contig is scanned with the library-size ratio and
// its pile reported, with one warning.
TEST_P(SlopeFallback, TheContigIsScoredWithTheLibraryRatioAndAWarning)
{
    SlopeCase c = GetParam();
    TempDir dir;
    std::string chip, control;
    const int64_t length = 1000000;
    for (int bin = 0; bin < 10; bin++) {
        bool odd = bin % 2 == 1;
        for (int k = 0; k < (odd ? c.chip_odd : c.chip_even); k++)
            chip += bedLine("chr1", bin * 100000 + 1000 + 2300 * k, k % 2 == 1);
        for (int k = 0; k < (odd ? c.control_odd : c.control_even); k++)
            control += bedLine("chr1", bin * 100000 + 1500 + 2100 * k, k % 2 == 1);
    }
    for (int i = 0; i < 20; i++) chip += bedLine("chr1", 250000 + 10 * i, i % 2 == 1);
    RunContigs run = prepared(dir, chip, control, length);
    ContigScan scan = scanContig(run.contigs[0], loadContigInputs(run, 0, 1).engine, run.window_size, run.fragment_length, ScanSettings());
    ASSERT_FALSE(scan.slope > 0) << c.what << ": " << static_cast<double>(scan.slope);
    EXPECT_FALSE(scan.slope_usable);
    EXPECT_TRUE(covers(scan.regions, 250100));

    Progress progress;
    EvidenceSettings settings;
    std::vector<PairEvidence> pairs = collectEvidence({&run}, settings, progress);
    EXPECT_EQ(progress.warnings(), 1);
    EXPECT_EQ(pairs[0].figures.slope_fallbacks, 1);
    EXPECT_FALSE(pairs[0].candidates.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SlopeFallback,
                         ::testing::Values(SlopeCase{"negative", 40, 5, 5, 40}, SlopeCase{"undefined", 40, 5, 20, 20}));

}  // namespace
