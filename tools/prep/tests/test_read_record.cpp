// A preparation that replays the reads an earlier one recorded makes the
// same run directory, byte for byte, as one that reads the files, and it
// never opens the files again.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "fixtures.h"
#include "prep.h"
#include "read_records.h"

namespace fs = std::filesystem;

namespace {

// Every file of a run directory by its path inside it.
std::map<std::string, std::string> filesOf(const std::string& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = readText(entry.path().string());
    return files;
}

// Reverse and forward reads, a copy, one on a contig the genome lacks, one
// past the contig's end and one in the blacklist.
const char* const BED_READS =
    "chr1\t100\t150\tr\t0\t+\nchr1\t120\t170\tr\t0\t-\nchr1\t120\t170\tr\t0\t-\nchrUn\t5\t50\tr\t0\t+\n"
    "chr1\t4990\t5040\tr\t0\t+\nchr1\t2050\t2100\tr\t0\t+\nchr2\t300\t350\tr\t0\t-\nchr2\t800\t850\tr\t0\t+\n";

// Proper pairs, a secondary alignment, a pair with its mate unmapped.
const char* const PAIRED_SAM =
    "@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:chr1\tLN:5000\n@SQ\tSN:chr2\tLN:1000\n"
    "p1\t99\tchr1\t101\t60\t36M\t=\t301\t236\t*\t*\n"
    "p1\t355\tchr1\t150\t60\t36M\t=\t301\t0\t*\t*\n"
    "u1\t73\tchr1\t200\t60\t36M\t=\t200\t0\t*\t*\n"
    "u1\t133\tchr1\t200\t0\t*\t=\t200\t0\t*\t*\n"
    "p1\t147\tchr1\t301\t60\t36M\t=\t101\t-236\t*\t*\n"
    "p2\t99\tchr2\t501\t60\t50M\t=\t521\t70\t*\t*\n"
    "p2\t147\tchr2\t521\t60\t50M\t=\t501\t-70\t*\t*\n";

struct Case {
    const char* name;
    bool paired;
    int half;               // of the ChIP reads, -1 for all
    int insertion_window;   // > 0: as ATAC insertions
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Replay : public ::testing::TestWithParam<Case> {};

TEST_P(Replay, GivesTheRunDirectoryOfAReadingWithoutReadingAgain)
{
    const Case& c = GetParam();
    TempDir tmp;
    writeText(tmp.path("g.sizes"), "chr1\t5000\nchr2\t1000\n");
    writeText(tmp.path("black.bed"), "chr1\t2000\t2200\n");
    PrepOptions o;
    if (c.paired) {
        writeAlignments(tmp.path("a.bam"), PAIRED_SAM, "wb");
        writeAlignments(tmp.path("b.bam"), PAIRED_SAM, "wb");
        o.format = "bampe";
    }
    else {
        writeText(tmp.path("a.bed"), BED_READS);
        writeText(tmp.path("b.bed"), BED_READS);
    }
    const std::string a = tmp.path(c.paired ? "a.bam" : "a.bed"), b = tmp.path(c.paired ? "b.bam" : "b.bed");
    o.chip = a;
    o.more_chip = {b};
    o.control = b;
    o.chrom_sizes = tmp.path("g.sizes");
    o.blacklist = tmp.path("black.bed");
    o.fragment_length = 100;
    o.window_size = 1000;
    o.chip_half = c.half;
    o.split_seed = 11;
    o.insertion_window = c.insertion_window;
    FILE* log = std::tmpfile();
    auto prepare = [&](const std::string& dir, ReadRecords* records) {
        o.outdir = tmp.path(dir);
        o.records = records;
        runPrep(o, log, log);
        return filesOf(o.outdir);
    };
    const auto read = prepare("read", nullptr);
    ReadRecords records;
    EXPECT_EQ(prepare("recording", &records), read);
    for (const std::string& path : {a, b}) writeText(path, "not reads\n");  // a reading now would fail
    EXPECT_EQ(prepare("replayed", &records), read);
    std::fclose(log);
}

INSTANTIATE_TEST_SUITE_P(Samples, Replay,
                         ::testing::Values(Case{"single_reads", false, -1, 0}, Case{"a_seeded_half", false, 1, 0},
                                           Case{"pairs", true, -1, 0}, Case{"half_of_the_pairs", true, 0, 0},
                                           Case{"insertions", false, 0, 40}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The reads are placed on the genome's contigs by index: a genome of other
// contigs, or of the same in another order, reads the file anew.
TEST(Replay, NeverAcrossGenomes)
{
    TempDir tmp;
    writeText(tmp.path("a.bed"), BED_READS);
    writeText(tmp.path("g.sizes"), "chr1\t5000\nchr2\t1000\n");
    writeText(tmp.path("turned.sizes"), "chr2\t1000\nchr1\t5000\n");
    PrepOptions o;
    o.chip = tmp.path("a.bed");
    o.fragment_length = 100;
    o.window_size = 1000;
    FILE* log = std::tmpfile();
    auto prepare = [&](const std::string& dir, const char* sizes, ReadRecords* records) {
        o.outdir = tmp.path(dir);
        o.chrom_sizes = tmp.path(sizes);
        o.records = records;
        runPrep(o, log, log);
        return filesOf(o.outdir);
    };
    ReadRecords records;
    prepare("first", "g.sizes", &records);
    EXPECT_EQ(prepare("turned", "turned.sizes", &records), prepare("turned_read", "turned.sizes", nullptr));
    std::fclose(log);
}

}  // namespace
