// Paired-end alignments as fragments: each properly paired template once,
// from its leftmost to its rightmost base, and every other alignment counted
// by the reason it makes none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <htslib/sam.h>

#include "alignments.h"
#include "fixtures.h"
#include "genome.h"
#include "pairs.h"
#include "prep.h"
#include "readfiles.h"

namespace {

// Sorted by coordinate.  Fragments: p1 [100, 336), p2 [500, 550) (mates at
// one position), p4 on chr2 [1000, 1240).
const char* const PAIRED_SAM =
    "@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:chr1\tLN:10000\n@SQ\tSN:chr2\tLN:10000\n"
    "p1\t99\tchr1\t101\t60\t36M\t=\t301\t236\t*\t*\n"
    "p1\t355\tchr1\t150\t60\t36M\t=\t301\t0\t*\t*\n"       // a secondary alignment of p1's first mate
    "u1\t73\tchr1\t200\t60\t36M\t=\t200\t0\t*\t*\n"        // its mate unmapped
    "u1\t133\tchr1\t200\t0\t*\t=\t200\t0\t*\t*\n"          // that mate
    "p1\t147\tchr1\t301\t60\t36M\t=\t101\t-236\t*\t*\n"
    "p1\t2195\tchr1\t320\t60\t20M\t=\t101\t0\t*\t*\n"      // a supplementary alignment of p1's second mate
    "p2\t99\tchr1\t501\t60\t50M\t=\t501\t50\t*\t*\n"
    "p2\t147\tchr1\t501\t60\t30M\t=\t501\t-50\t*\t*\n"
    "d1\t97\tchr1\t1001\t60\t36M\t=\t5001\t4036\t*\t*\n"   // discordant: not properly paired
    "m1\t97\tchr1\t1101\t60\t36M\tchr2\t11\t0\t*\t*\n"     // its mate on another contig
    "q1\t99\tchr1\t2001\t60\t36M\t=\t2201\t236\t*\t*\n"
    "q1\t147\tchr1\t2201\t5\t36M\t=\t2001\t-236\t*\t*\n"   // below the lowest mapping quality
    "x1\t99\tchr1\t3001\t60\t36M\t=\t3201\t236\t*\t*\n"    // its mate never comes
    "s1\t0\tchr1\t4001\t60\t36M\t*\t0\t0\t*\t*\n"          // unpaired
    "d1\t145\tchr1\t5001\t60\t36M\t=\t1001\t-4036\t*\t*\n"
    "y1\t99\tchr1\t6001\t60\t36M\t=\t6201\t236\t*\t*\n"    // its mate never comes, and the contig ends
    "m1\t145\tchr2\t11\t60\t36M\tchr1\t1101\t0\t*\t*\n"
    "p4\t99\tchr2\t1001\t60\t40M\t=\t1201\t240\t*\t*\n"
    "p4\t147\tchr2\t1201\t60\t40M\t=\t1001\t-240\t*\t*\n";

struct Read {
    Genome genome;
    AlignmentSummary summary;
    std::unique_ptr<ReadFiles> files;
};

Read readFile(const TempDir& tmp, const std::string& path, Pairing pairing)
{
    Read r;
    r.genome.add("chr1", 10000, "test");
    r.genome.add("chr2", 10000, "test");
    r.files = std::make_unique<ReadFiles>(tmp.dir(), r.genome, true);
    r.summary = readAlignments(path, r.genome, 10, nullptr, *r.files, pairing);
    r.files->close();
    return r;
}

TEST(PairedAlignments, ProperPairsMakeOneFragmentEachAndTheRestIsCountedByReason)
{
    for (const char* mode : {"w", "wb"}) {
        SCOPED_TRACE(mode);
        TempDir tmp;
        const std::string path = tmp.path("pairs");
        writeAlignments(path, PAIRED_SAM, mode);
        for (Pairing pairing : {Pairing::AUTO, Pairing::PAIRED}) {
            Read r = readFile(tmp, path, pairing);
            const AlignmentSummary& s = r.summary;
            EXPECT_TRUE(s.paired);
            EXPECT_EQ(s.fragments, 3);
            EXPECT_EQ(s.median_fragment_length, 236);
            const FragmentBounds chr1 = r.files->takeFragments(0, 200), chr2 = r.files->takeFragments(1, 200);
            EXPECT_EQ(chr1.starts, (std::vector<int32_t>{100, 500}));
            EXPECT_EQ(chr1.ends, (std::vector<int32_t>{336, 550}));
            EXPECT_EQ(chr2.starts, (std::vector<int32_t>{1000}));
            EXPECT_EQ(chr2.ends, (std::vector<int32_t>{1240}));
            // A fragment is one forward read at its first base in the engine's files.
            EXPECT_EQ(readText(tmp.path("chr1.txt")), ">r\tN\tU0\t1\t0\t0\tchr1.fa\t100\tF\n"
                                                      ">r\tN\tU0\t1\t0\t0\tchr1.fa\t500\tF\n");
            const SampleCounts& c = r.files->counts;
            EXPECT_EQ(c.dropped[DROP_SECONDARY], 2);
            EXPECT_EQ(c.dropped[DROP_UNMAPPED], 1);
            EXPECT_EQ(c.dropped[DROP_LOW_MAPQ], 1);
            EXPECT_EQ(s.dropped[PAIR_UNPAIRED], 1);
            EXPECT_EQ(s.dropped[PAIR_IMPROPER], 2);
            EXPECT_EQ(s.dropped[PAIR_MATE_UNMAPPED], 1);
            EXPECT_EQ(s.dropped[PAIR_MATE_ON_OTHER_CONTIG], 2);
            EXPECT_EQ(s.dropped[PAIR_MATE_MISSING], 3);
            EXPECT_EQ(c.kept[0] + c.kept[1], 3);
        }
    }
}

TEST(PairedAlignments, TheLayoutComesFromTheFlagsUnlessGiven)
{
    TempDir tmp;
    const std::string paired = tmp.path("paired.sam"), single = tmp.path("single.sam");
    writeAlignments(paired, PAIRED_SAM, "w");
    writeAlignments(single,
                    "@SQ\tSN:chr1\tLN:10000\nr1\t0\tchr1\t101\t60\t36M\t*\t0\t0\t*\t*\n"
                    "r2\t16\tchr1\t201\t60\t36M\t*\t0\t0\t*\t*\n",
                    "w");
    struct {
        const char* what;
        std::string path;
        Pairing pairing;
        bool paired;
        int64_t kept;  // reads or fragments
    } cases[] = {
        {"single-end reads found so", single, Pairing::AUTO, false, 2},
        {"paired reads read one by one when asked", paired, Pairing::SINGLE, false, 15},
        {"single-end reads forced into pairs make none", single, Pairing::PAIRED, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Read r = readFile(tmp, c.path, c.pairing);
        EXPECT_EQ(r.summary.paired, c.paired);
        EXPECT_EQ(r.files->counts.kept[0] + r.files->counts.kept[1], c.kept);
        EXPECT_EQ(r.summary.fragments, c.paired ? c.kept : 0);
    }
}

TEST(PairedAlignments, APreparationTakesTheFragmentsAndTheirMedianLength)
{
    TempDir tmp;
    PrepOptions o;
    o.chip = o.control = tmp.path("pairs.bam");
    o.outdir = tmp.path("run");
    o.window_size = 1000;
    o.min_mapq = 10;
    writeAlignments(o.chip, PAIRED_SAM, "wb");
    for (const char* format : {"auto", "bampe"}) {
        SCOPED_TRACE(format);
        o.format = format;
        FILE* log = std::tmpfile();
        runPrep(o, log);
        std::fclose(log);
        EXPECT_NE(readText(o.outdir + "/manifest.tsv").find("fragment_length\t236\n"), std::string::npos);
        EXPECT_EQ(readText(o.outdir + "/signal/chr1.sgr"), "chr1\t100\t1\nchr1\t336\t0\nchr1\t500\t1\nchr1\t550\t0\n");
    }
}

TEST(PairedAlignments, MatesAreMatchedAcrossTheDecodersBatches)
{
    // Enough templates that records go over in several batches, first mates
    // far ahead of their partners, names of every length: a record lost,
    // reordered or misnamed on the way breaks a fragment.  SAM is decoded by
    // the reading thread, BAM ahead of it.
    const int64_t n = 6000, gap = 1000;
    std::vector<std::pair<int64_t, std::string>> records;
    for (int64_t i = 0; i < n; i++) {
        const std::string name = "t" + std::to_string(i), pos = std::to_string(1 + i * 10),
                          mate = std::to_string(1 + i * 10 + gap);
        records.emplace_back(i * 10, name + "\t99\tchr1\t" + pos + "\t60\t36M\t=\t" + mate + "\t0\t*\t*\n");
        records.emplace_back(i * 10 + gap, name + "\t147\tchr1\t" + mate + "\t60\t40M\t=\t" + pos + "\t0\t*\t*\n");
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string sam = "@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:chr1\tLN:100000\n";
    for (const auto& r : records) sam += r.second;
    std::vector<int32_t> starts, ends;
    for (int64_t i = 0; i < n; i++) {
        starts.push_back(static_cast<int32_t>(i * 10));
        ends.push_back(static_cast<int32_t>(i * 10 + gap + 40));
    }
    std::sort(ends.begin(), ends.end());
    for (const char* mode : {"w", "wb"}) {
        SCOPED_TRACE(mode);
        TempDir tmp;
        writeAlignments(tmp.path("pairs"), sam, mode);
        Genome genome;
        genome.add("chr1", 100000, "test");
        ReadFiles files(tmp.dir(), genome, true);
        AlignmentSummary s = readAlignments(tmp.path("pairs"), genome, 10, nullptr, files, Pairing::AUTO);
        files.close();
        EXPECT_TRUE(s.paired);
        EXPECT_EQ(s.fragments, n);
        EXPECT_EQ(s.dropped[PAIR_MATE_MISSING], 0);
        const FragmentBounds got = files.takeFragments(0, 200);
        EXPECT_EQ(got.starts, starts);
        EXPECT_EQ(got.ends, ends);
    }
}

TEST(PairMatcher, AMateWaitsOnlyUntilTheReadingPassesItsPartner)
{
    // Many templates whose second mates all fail: none may be left waiting
    // for the end of the file, and each is counted once.
    std::vector<PairedFragment> made;
    PairMatcher m([&](const PairedFragment& f) { made.push_back(f); });
    for (int64_t i = 0; i < 1000; i++) {
        std::string name = "t" + std::to_string(i);
        m.add(Mate{name, BAM_FPAIRED | BAM_FPROPER_PAIR, 0, 0, i * 100, i * 100 + 36, i * 100 + 50});
        if (i % 2 == 0) m.add(Mate{name, BAM_FPAIRED | BAM_FPROPER_PAIR | BAM_FREVERSE, 0, 0, i * 100 + 50, i * 100 + 90, i * 100});
        EXPECT_EQ(m.dropped[PAIR_MATE_MISSING], i / 2);  // each odd one is given up when the next starts
    }
    m.finish();
    EXPECT_EQ(m.dropped[PAIR_MATE_MISSING], 500);
    ASSERT_EQ(made.size(), 500u);
    EXPECT_EQ(made[1].start, 200);
    EXPECT_EQ(made[1].length, 90);
    EXPECT_EQ(m.lengths.median(), 90);
}

// A template's two mates: the left one [left, left + left_span), the right
// one [right, right + right_span); flags beyond the pairing's own.
struct Template {
    const char* name;
    int32_t tid;
    int64_t left, left_span, right, right_span;
    uint16_t left_flags, right_flags;
};

constexpr uint16_t R1F = BAM_FREAD1 | BAM_FMREVERSE, R2R = BAM_FREAD2 | BAM_FREVERSE;  // first mate forward
constexpr uint16_t R2F = BAM_FREAD2 | BAM_FMREVERSE, R1R = BAM_FREAD1 | BAM_FREVERSE;  // first mate reverse

using Made = std::vector<std::tuple<int32_t, int64_t, int64_t>>;  // contig, start, end

// The fragments made from the templates' mates read sorted by coordinate,
// mates at one position in the order listed.
Made fragmentsMade(const std::vector<Template>& templates, int copies, int64_t* duplicates)
{
    std::vector<Mate> mates;
    for (const Template& t : templates) {
        const uint16_t paired = BAM_FPAIRED | BAM_FPROPER_PAIR;
        mates.push_back(Mate{t.name, static_cast<uint16_t>(paired | t.left_flags), t.tid, t.tid, t.left,
                             t.left + t.left_span, t.right});
        mates.push_back(Mate{t.name, static_cast<uint16_t>(paired | t.right_flags), t.tid, t.tid, t.right,
                             t.right + t.right_span, t.left});
    }
    std::stable_sort(mates.begin(), mates.end(),
                     [](const Mate& a, const Mate& b) { return std::pair(a.tid, a.pos) < std::pair(b.tid, b.pos); });
    Made made;
    PairMatcher m([&](const PairedFragment& f) { made.emplace_back(f.tid, f.start, f.start + f.length); }, copies);
    for (const Mate& mate : mates) m.add(mate);
    m.finish();
    *duplicates = m.duplicates;
    std::sort(made.begin(), made.end());
    return made;
}

TEST(PairMatcher, CopiesOfAFragmentBeyondTheCapAreNotMadeWhicheverMateComesFirst)
{
    const std::vector<Template> templates = {
        {"a", 0, 100, 36, 264, 36, R1F, R2R},                     // [100, 300)
        {"a_first_mate_reverse", 0, 100, 36, 264, 36, R2F, R1R},  // the same fragment from the other strand
        {"a_other_read_lengths", 0, 100, 50, 250, 50, R1F, R2R},  // the same ends, its mates elsewhere
        {"same_start_only", 0, 100, 36, 274, 36, R1F, R2R},       // [100, 310)
        {"same_end_only", 0, 90, 36, 264, 36, R1F, R2R},          // [90, 300)
        {"long", 0, 120, 36, 864, 36, R1F, R2R},                  // [120, 900): other pairs are read between
        {"b", 0, 500, 50, 500, 30, R1F, R2R},                     // [500, 550), both mates at one position
        {"b_mates_in_the_other_order", 0, 500, 30, 500, 50, R1R, R2F},
        {"long_copy", 0, 120, 36, 864, 36, R2F, R1R},
        {"a_on_chr2", 1, 100, 36, 264, 36, R1F, R2R},             // another contig: a fragment of its own
    };
    struct Case {
        int copies;
        Made made;
        int64_t duplicates;
    };
    const std::vector<Case> cases = {
        {1, {{0, 90, 300}, {0, 100, 300}, {0, 100, 310}, {0, 120, 900}, {0, 500, 550}, {1, 100, 300}}, 4},
        {2, {{0, 90, 300}, {0, 100, 300}, {0, 100, 300}, {0, 100, 310}, {0, 120, 900}, {0, 120, 900},
             {0, 500, 550}, {0, 500, 550}, {1, 100, 300}}, 1},
        {0, {{0, 90, 300}, {0, 100, 300}, {0, 100, 300}, {0, 100, 300}, {0, 100, 310}, {0, 120, 900},
             {0, 120, 900}, {0, 500, 550}, {0, 500, 550}, {1, 100, 300}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("copies " + std::to_string(c.copies));
        int64_t duplicates = -1;
        EXPECT_EQ(fragmentsMade(templates, c.copies, &duplicates), c.made);
        EXPECT_EQ(duplicates, c.duplicates);
    }
}

}  // namespace
