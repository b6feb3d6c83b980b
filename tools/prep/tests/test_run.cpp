// Whole preparations on small fixtures: the files of a run directory, the
// reads dropped by reason, and bad input that must leave no run directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "failure.h"
#include "fixtures.h"
#include "genome.h"
#include "layout.h"
#include "prep.h"
#include "prepared.h"
#include "readfiles.h"
#include "rundir.h"

namespace fs = std::filesystem;

namespace {

// Three contigs with a gap in the numbering: chr1, chr3 and chrX take the engine's numbers 1, 3
// and 23, so a range running from 1 to 23 has slots such as chr2 with no contig behind them. With
// windows of 100 bases the contigs have 10, 5 and 3 windows. Many expected numbers below follow
// from these lengths.
const char* const SIZES = "chr1\t1000\nchr3\t500\nchrX\t300\n";

// Splits each manifest line at its first tab, so a value may hold further tabs. A key that occurs
// twice keeps its last value. The tests look keys up with operator[], where a missing key reads as
// an empty string and so fails a comparison with any expected value.
std::map<std::string, std::string> manifestOf(const std::string& dir)
{
    std::map<std::string, std::string> values;
    std::istringstream in(readText(dir + "/manifest.tsv"));
    for (std::string line; std::getline(in, line);) {
        size_t tab = line.find('\t');
        values[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return values;
}

// The fragment starts of a read file, decoded as the engine documents its
// layout: sequence in field 2, position in field 8, strand in field 9, and a
// reverse read starting at position + sequence length − fragment length.
std::vector<long> startsIn(const std::string& path, int fragment_length)
{
    // Starts stay signed because a reverse read near the contig's beginning has a fragment that
    // begins before base 0: one ending at 60 with fragments of 200 starts at -140.
    std::vector<long> starts;
    std::istringstream in(readText(path));
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string f[9];
        // A line with fewer than nine fields leaves the last strings empty, and std::stol then
        // throws on an empty position, so a malformed line fails the test instead of giving a
        // made-up start.
        for (std::string& field : f) fields >> field;
        long pos = std::stol(f[7]);
        // The sequence may be shorter than the read, at most 98 characters. Position plus sequence
        // length must still give the read's end: the fixture's reverse read [500, 600) has to
        // start its fragment at 400, so a sequence of 98 needs position 502, not 500.
        EXPECT_LE(f[1].size(), 98u) << line;
        starts.push_back(f[8] == "R" ? pos + static_cast<long>(f[1].size()) - fragment_length : pos);
    }
    return starts;
}

// Each test gets its own temporary directory and a set of options that already makes a valid run;
// a test changes only the options or input files it is about, then calls run() or errorOf().
// Several tests run more than once into the same outdir, so a later run there also has to replace
// the earlier one.
class Prep : public ::testing::Test {
protected:
    TempDir tmp;
    PrepOptions options;
    void SetUp() override
    {
        // Tests that want the sizes from elsewhere clear chrom_sizes; the file itself stays in
        // place unused.
        writeText(tmp.path("g.sizes"), SIZES);
        options.chip = tmp.path("chip.bed.gz");
        options.control = tmp.path("control.bed");
        options.outdir = tmp.path("run");
        options.chrom_sizes = tmp.path("g.sizes");
        options.window_size = 100;
        options.fragment_length = 200;
        // One forward and one reverse read: with fragments of 200 bases they cover [100, 300) and
        // [400, 600), which do not overlap, so the signal track rises and falls twice.
        writeGzip(options.chip, "chr1\t100\t136\tr1\t0\t+\nchr1\t500\t600\tr2\t0\t-\n");
        // The track line must be skipped and not counted as a read. The single reverse read ends
        // at 60, closer to the contig's start than a fragment length, so its fragment starts at
        // -140.
        writeText(options.control, "track name=control\nchr3\t10\t60\t.\t0\t-\n");
    }
    std::string warnings;  // of the last run
    // Runs the preparation with the current options, its log discarded and its warnings kept for
    // the test. If runPrep throws, both streams are closed and the exception passes on, and
    // `warnings` still holds the text of the last run that succeeded.
    PreparedRun run()
    {
        FILE* log = std::tmpfile();
        FILE* warned = std::tmpfile();
        PreparedRun made;
        try {
            made = runPrep(options, log, warned);
        } catch (...) {
            std::fclose(log);
            std::fclose(warned);
            throw;
        }
        std::fclose(log);
        warnings = textOf(warned);
        return made;
    }
    // Takes over the stream: it reads from the beginning and closes it, so the caller must not use
    // or close it afterwards.
    static std::string textOf(FILE* f)
    {
        std::rewind(f);
        std::string text;
        // The character is held in an int so that a byte of value 255 is not mistaken for EOF.
        for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
        std::fclose(f);
        return text;
    }
    // The error's message; the run directory and every temporary one must be gone.
    std::string errorOf()
    {
        // Stays empty when the run succeeds, so a test expecting an error fails on its message
        // comparison. Exceptions other than PrepError are not caught here and fail the test by
        // themselves.
        std::string message;
        try {
            run();
        } catch (const PrepError& e) {
            message = e.what();
        }
        // Looks for names containing "run.", the mark of a temporary directory beside the outdir.
        // The outdir itself, named plain "run", does not match, because some tests need an earlier
        // one to survive the failure; those that expect none check for it separately. An input
        // file put directly in this directory must therefore not have "run." in its name.
        for (const auto& entry : fs::directory_iterator(tmp.dir()))
            EXPECT_EQ(entry.path().filename().string().find("run."), std::string::npos) << entry.path();
        return message;
    }
};

// Checks that the engine finds a file for each number between the lowest and highest contig,
// including those the genome lacks, and that the contents of the run directory agree with the two
// ChIP reads and the one control read of the fixture.
TEST_F(Prep, EveryEngineSlotOfTheRangeGetsItsFiles)
{
    PreparedRun made = run();
    // The range ends at 23 because chrX is the highest contig in the sizes; chrY, number 24, lies
    // outside it and must get no file.
    for (int c = 1; c <= 23; c++)
        for (const char* file : {"chip/%s.txt", "control/%s.txt", "signal/%s.sgr"}) {
            char rel[64];
            std::snprintf(rel, sizeof rel, file, chromName(c).c_str());
            EXPECT_TRUE(fs::is_regular_file(options.outdir + "/" + rel)) << rel;
        }
    EXPECT_FALSE(fs::exists(options.outdir + "/chip/chrY.txt"));
    EXPECT_EQ(fs::file_size(options.outdir + "/chip/chr2.txt"), 0u);
    // The reverse read [500, 600) yields 400, its end less the fragment length, while the forward
    // read yields its own first base.
    EXPECT_EQ(startsIn(options.outdir + "/chip/chr1.txt", 200), (std::vector<long>{100, 600 - 200}));
    EXPECT_EQ(startsIn(options.outdir + "/control/chr3.txt", 200), (std::vector<long>{60 - 200}));
    // The track holds a line only where the coverage changes: up at 100 and 400, back to zero at
    // 300 and 600.
    EXPECT_EQ(readText(options.outdir + "/signal/chr1.sgr"), "chr1\t100\t1\nchr1\t300\t0\nchr1\t400\t1\nchr1\t600\t0\n");

    std::string map = readText(options.outdir + "/mappability.txt");
    // The last window of chr1 is followed directly by the first of chr3. This shows both that
    // windows count from 0 to 9 and that the empty slot chr2 gets a read file but no mappability
    // lines.
    EXPECT_NE(map.find("chr1\t9\t100\nchr3\t0\t100\n"), std::string::npos);
    EXPECT_NE(map.find("chrX\t2\t100\n"), std::string::npos);
    EXPECT_EQ(map.find("chr1\t10\t"), std::string::npos);

    auto m = manifestOf(options.outdir);
    EXPECT_EQ(m["min_cnum"], "1");
    EXPECT_EQ(m["max_cnum"], "23");
    // The longest contig sets this number: 1000 bases in windows of 100 make 10, though chrX has
    // only 3.
    EXPECT_EQ(m["windows_per_chromosome"], "10");
    EXPECT_EQ(m["chip_reads_kept"], "2");
    EXPECT_EQ(m["control_reads_kept"], "1");
    // After name, length and the mitochondrial flag come the file stem, the ChIP and control reads
    // kept, and the mappable bases. Without region files the mappable bases equal the length.
    EXPECT_EQ(readText(options.outdir + "/contigs.tsv"),
              std::string(layout::CONTIGS_HEADER) + "\nchr1\t1000\t0\tchr1\t2\t0\t1000\n"
              "chr3\t500\t0\tchr3\t0\t1\t500\nchrX\t300\t0\tchrX\t0\t0\t300\n");
    // The magic line must come first, since the reader and the check before replacing a directory
    // both go by it; it is 24 characters long with its tab and newline.
    EXPECT_EQ(readText(options.outdir + "/manifest.tsv").substr(0, 24), "brenvik_run_directory\t2\n");
    EXPECT_EQ(made.dir, options.outdir);
    EXPECT_EQ(made.contigs.size(), 3u);
}

TEST_F(Prep, MouseRangeHasEmptyFilesForTheMissingChromosomes)
{
    // Without a sizes file the genome name selects the built-in table. The mouse has 19 numbered
    // chromosomes, so numbers 20 to 22 are empty slots below chrX, and the range runs on to 25 for
    // the mitochondrial contig.
    options.chrom_sizes.clear();
    options.genome = "mm10";
    // Windows of 100 million bases leave only a few for each chromosome, which keeps a
    // whole-genome run small.
    options.window_size = 100000000;
    run();
    EXPECT_TRUE(fs::is_regular_file(options.outdir + "/chip/chr21.txt"));
    EXPECT_TRUE(fs::is_regular_file(options.outdir + "/signal/chr21.sgr"));
    EXPECT_EQ(readText(options.outdir + "/mappability.txt").find("chr21"), std::string::npos);
    EXPECT_EQ(manifestOf(options.outdir)["max_cnum"], "25");
    EXPECT_EQ(manifestOf(options.outdir)["genome_source"], "builtin");
}

TEST_F(Prep, ReadsAreDroppedByReason)
{
    const std::string header = "@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:chr1\tLN:1000\n@SQ\tSN:chrUn_x\tLN:900\n"
                               "@SQ\tSN:chr5\tLN:900\n";
    // Each record is written after the plain read at position 5, so it must sort after it, or the
    // file would be refused as unsorted. The kept record has to stay last in the table: the checks
    // after the loop read the run directory that the final case leaves behind. The one at position
    // 1001 is 0-based base 1000, the first past a contig of 1000.
    struct {
        const char* record;
        const char* reason;
    } cases[] = {{"u\t4\tchr1\t10\t0\t*\t*\t0\t0\tACGT\t*", "unmapped"},
                 {"s\t256\tchr1\t20\t60\t4M\t*\t0\t0\tACGT\t*", "secondary_or_supplementary"},
                 {"p\t2048\tchr1\t30\t60\t4M\t*\t0\t0\tACGT\t*", "secondary_or_supplementary"},
                 {"q\t512\tchr1\t40\t60\t4M\t*\t0\t0\tACGT\t*", "qc_fail"},
                 {"m\t0\tchr1\t50\t5\t4M\t*\t0\t0\tACGT\t*", "low_mapq"},
                 {"b\t0\tchr1\t111\t60\t4M\t*\t0\t0\tACGT\t*", "blacklist"},
                 {"e\t0\tchr1\t1001\t60\t4M\t*\t0\t0\tACGT\t*", "beyond_contig_end"},
                 {"n\t0\tchr5\t60\t60\t4M\t*\t0\t0\tACGT\t*", "not_in_genome"},
                 {"x\t0\tchrUn_x\t70\t60\t4M\t*\t0\t0\tACGT\t*", "not_in_genome"},
                 {"k\t16\tchr1\t80\t60\t2M50D2M\t*\t0\t0\tACGT\t*", "kept"}};
    // Every sample keeps one plain read besides the case, since a sample with
    // no read kept is refused.
    const std::string kept = "f\t0\tchr1\t5\t60\t4M\t*\t0\t0\tACGT\t*\n";
    // The plain reads have quality 60 and the low_mapq case has 5, so a bound of 10 separates
    // them.
    options.min_mapq = 10;
    options.allow_beyond_contig = true;  // the read past the end counted as dropped, not an error
    options.blacklist = tmp.path("blacklist.bed");
    writeText(options.blacklist, "chr1\t110\t111\nchr1\t200\t300\n");  // 0-based base 110 only, then a wider one
    options.control = tmp.path("control.bam");
    writeAlignments(options.control, header + kept, "wb");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        options.chip = tmp.path("chip.sam");
        writeAlignments(options.chip, header + kept + c.record + "\n", "w");
        PreparedRun made = run();
        // Goes through all the reasons, not only the expected one, so a read counted twice under
        // different reasons fails. In the kept case no reason matches and each count must be zero.
        // The control holds just the plain read and must stay at zero throughout.
        for (int d = 0; d < N_DROPS; d++) {
            std::string reason = DROP_NAMES[d];
            EXPECT_EQ(made.dropped_chip[reason], reason == c.reason ? 1 : 0) << reason;
            EXPECT_EQ(made.dropped_control[reason], 0) << reason;
        }
        // The plain read is kept in each case, so the total is 2 when the tested record is kept as
        // well and 1 when it is dropped.
        bool kept_case = std::string(c.reason) == "kept";
        auto m = manifestOf(options.outdir);
        EXPECT_EQ(m["chip_reads_kept"], kept_case ? "2" : "1");
        if (!kept_case) {
            EXPECT_EQ(m[std::string("dropped_chip_") + c.reason], "1");
        }
        // One read in two off the genome is more than the 1 % that passes unsaid.
        if (std::string(c.reason) == "not_in_genome") {
            EXPECT_NE(warnings.find("1 of 2 reads (50.0 %) are on contigs not in"), std::string::npos) << warnings;
            EXPECT_NE(warnings.find(c.record[0] == 'n' ? ": chr5 (1)" : ": chrUn_x (1)"), std::string::npos) << warnings;
        } else {
            EXPECT_EQ(warnings, "");
        }
    }
    // The kept reverse read spans 54 reference bases from 0-based 79: its
    // fragment ends at base 132, its 5' base (132) is outside the blacklist.
    EXPECT_EQ(startsIn(options.outdir + "/chip/chr1.txt", 200), (std::vector<long>{4, 79 + 54 - 200}));
    // The regions are written back with the coordinates they were given, since both lie inside
    // chr1.
    EXPECT_EQ(readText(options.outdir + "/blacklist.bed"), "chr1\t110\t111\nchr1\t200\t300\n");
}

TEST_F(Prep, EveryInputFormatGivesTheSameReadFiles)
{
    // The same reads as the BED fixture, with starts moved from 0-based to 1-based: [100, 136)
    // becomes position 101 with 36M, and [500, 600) becomes 501 with 100M. The sequences are
    // absent, so the read length has to come from the CIGAR.
    const std::string sam = "@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:chr1\tLN:1000\n@SQ\tSN:chr3\tLN:500\n"
                            "a\t0\tchr1\t101\t60\t36M\t*\t0\t0\t*\t*\n"
                            "b\t16\tchr1\t501\t60\t100M\t*\t0\t0\t*\t*\n"
                            "c\t16\tchr3\t11\t60\t50M\t*\t0\t0\t*\t*\n";
    run();  // the BED fixture holds the same reads
    std::string chip = readText(options.outdir + "/chip/chr1.txt"), control = readText(options.outdir + "/control/chr3.txt");
    // Guards the comparisons below, which two empty files would also pass.
    ASSERT_FALSE(chip.empty());
    // These are htslib's write modes for SAM, BAM and CRAM.
    for (const char* mode : {"w", "wb", "wc"}) {
        SCOPED_TRACE(mode);
        // One file serves as both samples and holds the reads of both fixtures, so only the ChIP's
        // chr1 and the control's chr3 can be compared. The ChIP's chr3 file now holds a read that
        // the BED run did not have there.
        options.chip = options.control = tmp.path(std::string("reads.") + mode);
        writeAlignments(options.chip, sam, mode);
        run();
        EXPECT_EQ(readText(options.outdir + "/chip/chr1.txt"), chip);
        EXPECT_EQ(readText(options.outdir + "/control/chr3.txt"), control);
    }
}

TEST_F(Prep, SizesComeFromTheAlignmentHeaderWhenNotGiven)
{
    // With no sizes file and no genome name, the header's contigs become the genome, in header
    // order and including those without an engine number.
    options.chrom_sizes.clear();
    options.chip = options.control = tmp.path("reads.bam");
    writeAlignments(options.chip,
                    "@SQ\tSN:chr2\tLN:700\n@SQ\tSN:chrUn_x\tLN:50\n@SQ\tSN:chrY\tLN:900\n"
                    "r\t0\tchr2\t10\t60\t4M\t*\t0\t0\tACGT\t*\nu\t0\tchrUn_x\t10\t60\t4M\t*\t0\t0\tACGT\t*\n",
                    "wb");
    PreparedRun made = run();
    auto m = manifestOf(options.outdir);
    EXPECT_EQ(m["genome_source"], "header");
    // Only chr2 and chrY have engine numbers, 2 and 24, and they alone set the range; chrUn_x does
    // not count towards it.
    EXPECT_EQ(m["min_cnum"], "2");
    EXPECT_EQ(m["max_cnum"], "24");
    ASSERT_EQ(made.contigs.size(), 3u);
    EXPECT_EQ(made.contigs[1].name, "chrUn_x");
    // A contig without an engine number is named by its place in the genome counted from 1, so
    // index 1 gives contig2. Its own name is kept beside the stem.
    EXPECT_EQ(made.contigs[1].stem, "contig2");
    EXPECT_EQ(made.contigs[1].chip_reads, 1);
    EXPECT_EQ(startsIn(options.outdir + "/chip/contig2.txt", 200), (std::vector<long>{9}));
    // The engine reads only the contigs of its slots; the pipeline reads them all.
    EXPECT_EQ(readText(options.outdir + "/mappability.txt").find("contig2"), std::string::npos);
    // The contig is shorter than a window, so its single window holds 50 mappable bases, not 100.
    EXPECT_NE(readText(options.outdir + "/contig_mappability.txt").find("contig2\t0\t50\n"), std::string::npos);
    EXPECT_NE(readText(options.outdir + "/contig_mappability.txt").find("chr2\t0\t"), std::string::npos);
}

// Ensembl names, written by htslib as BAM: every contig keeps its own name,
// the numbered ones fill the engine's slots.
TEST_F(Prep, EnsemblNamesAreKeptAndFillTheEngineSlots)
{
    options.chrom_sizes.clear();
    options.chip = options.control = tmp.path("ensembl.bam");
    writeAlignments(options.chip,
                    "@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:1\tLN:3000\n@SQ\tSN:X\tLN:2000\n@SQ\tSN:MT\tLN:1000\n"
                    "@SQ\tSN:KI270728.1\tLN:1872\n"
                    "a\t0\t1\t10\t60\t4M\t*\t0\t0\tACGT\t*\nb\t16\tX\t100\t60\t4M\t*\t0\t0\tACGT\t*\n"
                    "c\t0\tMT\t5\t60\t4M\t*\t0\t0\tACGT\t*\nd\t0\tKI270728.1\t1800\t60\t4M\t*\t0\t0\tACGT\t*\n",
                    "wb");
    run();
    // Reads the directory back instead of using what run() returned, so the original names and the
    // mitochondrial flag must have survived in the files.
    PreparedRun back = readRunDirectory(options.outdir);
    std::vector<std::string> rows;
    for (const PreparedContig& c : back.contigs)
        rows.push_back(c.name + " " + std::to_string(c.length) + " " + std::to_string(c.mitochondrial) + " " + c.stem +
                       " " + std::to_string(c.chip_reads));
    // The names 1, X and MT map to the stems chr1, chrX and chrM, while KI270728.1, fourth in the
    // header, becomes contig4. Each of the four contigs must keep its one read.
    EXPECT_EQ(rows, (std::vector<std::string>{"1 3000 0 chr1 1", "X 2000 0 chrX 1", "MT 1000 1 chrM 1",
                                              "KI270728.1 1872 0 contig4 1"}));
    EXPECT_EQ(back.min_cnum, 1);
    EXPECT_EQ(back.max_cnum, 25);
    EXPECT_TRUE(fs::is_regular_file(options.outdir + "/chip/chr12.txt"));  // an empty slot the engine reads
    EXPECT_EQ(warnings, "");
}

TEST_F(Prep, AHeaderThatDisagreesWithTheGenomeStopsTheRun)
{
    // The header gives chr3 501 bases, one more than the sizes file. The only read is on chr1, so
    // the disagreement has to be found from the header, not from a read that falls outside.
    options.chip = tmp.path("reads.sam");
    writeAlignments(options.chip, "@SQ\tSN:chr1\tLN:1000\n@SQ\tSN:chr3\tLN:501\n"
                                  "r\t0\tchr1\t10\t60\t4M\t*\t0\t0\tACGT\t*\n", "w");
    EXPECT_EQ(errorOf(), options.chip + ": chr3 has 501 bases in the header but 500 in " + options.chrom_sizes);
    EXPECT_FALSE(fs::exists(options.outdir));
}

TEST_F(Prep, ReadsAllOffTheGenomeAreAnErrorNamingTheirContigs)
{
    writeText(options.chip, "2L\t1\t50\t.\t0\t+\n2L\t9\t50\t.\t0\t+\n2R\t1\t50\t.\t0\t-\n");
    EXPECT_EQ(errorOf(), options.chip + ": none of its 3 reads is on a contig of " + options.chrom_sizes +
                             "; its contigs: 2L (2), 2R (1)");
}

// Reads past a contig's end mean another assembly: above one in a thousand
// an error that names the file, a read and the lengths, unless allowed.
TEST_F(Prep, ReadsPastTheirContigsEndAboveTheBoundAreAnError)
{
    // The bound is one read in a thousand and must be exceeded: 1 of 1000 passes, 2 of 1000 is an
    // error. The option lifts this bound only; when both of 2 reads lie past the end, the run
    // still fails because no read is kept.
    struct {
        int past, total;
        bool allowed;
        const char* error;  // empty: the run goes on, the reads past the end dropped
    } cases[] = {
        {1, 1000, false, ""},
        {2, 1000, false, "chip.bed.gz: 2 of 1000 reads (0.2 %) lie past the end of their contig in "},
        {2, 1000, true, ""},
        {2, 2, true, "chip.bed.gz: no read kept (2 dropped: unmapped, filtered or off the genome)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.past) + " of " + std::to_string(c.total) + (c.allowed ? ", allowed" : ""));
        std::string reads;
        // These reads start at base 1000 or later, past the last base 999 of chr1. They come first
        // in the file, so the error's example is the read [1000, 1036), shown 1-based as
        // chr1:1001-1036.
        for (int i = 0; i < c.past; i++) reads += "chr1\t" + std::to_string(1000 + i) + "\t" + std::to_string(1036 + i) + "\t.\t0\t+\n";
        // The remainder keeps these reads inside the contig: the largest start is 899 and the
        // largest end 935.
        for (int i = c.past; i < c.total; i++) reads += "chr1\t" + std::to_string(i % 900) + "\t" + std::to_string(i % 900 + 36) + "\t.\t0\t-\n";
        writeGzip(options.chip, reads);
        // An earlier case that succeeded leaves a run directory, which a later failure would
        // rightly keep; without this removal the check that none exists would fail.
        fs::remove_all(options.outdir);
        options.allow_beyond_contig = c.allowed;
        std::string error = c.error;
        if (error.empty()) {
            run();
            EXPECT_EQ(manifestOf(options.outdir)["dropped_chip_beyond_contig_end"], std::to_string(c.past));
            continue;
        }
        std::string message = errorOf();
        EXPECT_NE(message.find(error), std::string::npos) << message;
        if (!c.allowed) {
            EXPECT_NE(message.find("the first at chr1:1001-1036 on chr1 of 1000 bases"), std::string::npos) << message;
            EXPECT_NE(message.find("--allow-beyond-contig"), std::string::npos) << message;
        }
        EXPECT_FALSE(fs::exists(options.outdir));
    }
}

// Names of another convention (1 against chr1) match no contig: a blacklist
// of them would take nothing out, so it is an error; some names amiss, a
// warning.
TEST_F(Prep, RegionFilesOnContigsNotInTheGenomeAreNamed)
{
    struct {
        const char* option;
        const char* regions;
        const char* error;
        const char* warning;
    } cases[] = {
        {"--blacklist", "1\t0\t100\n3\t0\t50\n3\t60\t70\n", "none of its 3 regions is on a contig of", ""},
        {"--blacklist", "chr1\t0\t100\n3\t0\t50\n", "", "1 of 2 regions are on contigs not in"},
        {"--mappable", "chr1\t0\t1000\nX\t0\t50\n", "", "1 of 2 regions are on contigs not in"},
        {"--blacklist", "chr1\t0\t100\nchrX\t0\t50\n", "", ""},
    };
    writeText(options.control, "chr1\t200\t250\t.\t0\t-\n");  // mappable, and no blacklist near, in every case
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.regions);
        const std::string path = tmp.path("regions.bed");
        writeText(path, c.regions);
        // Both options are cleared before one is set, so that the regions of the previous case do
        // not carry over.
        options.blacklist = options.mappable = "";
        (std::string(c.option) == "--blacklist" ? options.blacklist : options.mappable) = path;
        if (*c.error != '\0') {
            std::string message = errorOf();
            EXPECT_EQ(message.find(std::string(c.option) + " " + path + ": " + c.error), 0u) << message;
            // The file's contigs are listed by falling count, since 3 comes before 1 although 1
            // stands first in the file. The text is fixed to the regions of the one failing case,
            // so another case with an error needs its own expected names.
            EXPECT_NE(message.find("(chr1, chr3, chrX); its contigs: 3 (2), 1 (1)"), std::string::npos) << message;
            continue;
        }
        run();
        if (*c.warning == '\0') {
            EXPECT_EQ(warnings, "");
        } else {
            EXPECT_NE(warnings.find(std::string(c.option) + " " + path + ": " + c.warning), std::string::npos) << warnings;
        }
    }
}

TEST_F(Prep, ThreeThousandScaffoldsEachGetTheirFiles)
{
    std::string sizes, reads;
    for (int i = 1; i <= 3000; i++) sizes += "scaffold_" + std::to_string(i) + "\t" + std::to_string(2000 + i) + "\n";
    // Reads visit the scaffolds out of order, more of them than stay open at once.
    for (int k = 0; k < 6000; k++) {
        // 7 shares no factor with 3000, so each run of 3000 steps visits every scaffold exactly
        // once and 6000 steps give each of them two reads. Neighbouring reads are on different
        // scaffolds, 7 apart: 1, 8, 15 and so on.
        int i = 1 + (k * 7) % 3000;
        reads += "scaffold_" + std::to_string(i) + "\t" + std::to_string(k % 1000) + "\t" + std::to_string(k % 1000 + 36) +
                 "\t.\t0\t+\n";
    }
    writeText(options.chrom_sizes, sizes);
    writeText(options.chip, reads);
    writeText(options.control, reads);
    PreparedRun made = run();
    ASSERT_EQ(made.contigs.size(), 3000u);
    int64_t kept = 0;
    for (const PreparedContig& c : made.contigs) {
        ASSERT_EQ(c.chip_reads, 2) << c.name;
        kept += c.chip_reads;
    }
    EXPECT_EQ(kept, 6000);
    // scaffold_8 is visited by k = 1 and k = 3001 (positions 1 and 1).
    EXPECT_EQ(made.contigs[7].stem, "contig8");
    EXPECT_EQ(startsIn(options.outdir + "/chip/contig8.txt", 200), (std::vector<long>{1, 1}));
    EXPECT_EQ(readText(options.outdir + "/control/contig8.txt"), readText(options.outdir + "/chip/contig8.txt"));
    EXPECT_TRUE(fs::is_regular_file(options.outdir + "/signal/contig3000.sgr"));
    // No scaffold has an engine number, and the empty range is given as 0 to 0.
    EXPECT_EQ(made.min_cnum, 0);
    EXPECT_EQ(made.max_cnum, 0);
    // The longest scaffold has 5000 bases, hence 50 windows of 100.
    EXPECT_EQ(made.windows_per_chromosome, 50);
}

TEST_F(Prep, MappableRegionsLessTheBlacklistShapeTheWindows)
{
    options.mappable = tmp.path("mappable.bed");
    options.blacklist = tmp.path("blacklist.bed.gz");
    // The chrX region runs past the contig's 300 bases and must be cut there, leaving 50 in window
    // 2. The contig chrUn_x is not in the genome, and chr3 is not listed, so none of chr3 is
    // mappable.
    writeText(options.mappable, "chr1\t0\t150\nchrUn_x\t0\t10\nchrX\t250\t400\n");
    writeGzip(options.blacklist, "chr1\t100\t120\tname\nchrX\t0\t10\n");
    // 5' bases at 10 (kept), 100 (blacklisted), 599 (not mappable); 20 (kept) and chr3's 59 (not mappable)
    writeGzip(options.chip, "chr1\t10\t46\tr1\t0\t+\nchr1\t100\t136\tr2\t0\t+\nchr1\t500\t600\tr3\t0\t-\n");
    writeText(options.control, "chr1\t20\t60\t.\t0\t+\nchr3\t10\t60\t.\t0\t-\n");
    run();
    auto m = manifestOf(options.outdir);
    EXPECT_EQ(m["chip_reads_kept"], "1");
    // The read at base 100 lies in a mappable region and in the blacklist, and counts as
    // blacklisted.
    EXPECT_EQ(m["dropped_chip_blacklist"], "1");
    EXPECT_EQ(m["dropped_chip_unmappable"], "1");
    EXPECT_EQ(m["dropped_control_unmappable"], "1");
    std::string map = readText(options.outdir + "/mappability.txt");
    // Window 1 of chr1 covers [100, 200): the mappable region reaches 150, which leaves 50 bases,
    // and the blacklist takes out [100, 120), which leaves 30.
    for (const char* line : {"chr1\t0\t100\n", "chr1\t1\t30\n", "chr1\t2\t0\n", "chr3\t0\t0\n", "chrX\t0\t0\n",
                             "chrX\t2\t50\n"})
        EXPECT_NE(map.find(line), std::string::npos) << line;
}

TEST_F(Prep, BadInputIsNamedAndLeavesNoRunDirectory)
{
    // Enough records to fill many compressed blocks, so that cutting the file in half loses
    // records and not just its ending. The header gives chr1 a million bases against 1000 in the
    // sizes file, so the cases using it also require the truncation to be reported rather than
    // that mismatch.
    std::string many = "@SQ\tSN:chr1\tLN:1000000\n";
    for (int i = 0; i < 30000; i++) many += "r\t0\tchr1\t" + std::to_string(1 + i * 30) + "\t60\t4M\t*\t0\t0\tACGT\t*\n";
    struct {
        const char* what;
        std::string chip_name;
        std::function<void(const std::string&)> make;
        std::string message;
    } cases[] = {
        {"missing file", "none.bed", [](const std::string&) {}, "cannot open "},
        {"empty file", "chip.bed", [](const std::string& p) { writeText(p, ""); }, "chip.bed: no read kept (the file holds no reads)"},
        {"every read dropped", "chip.bed", [](const std::string& p) { writeText(p, "chrUn\t1\t50\t.\t0\t+\nchr1\t5000\t5050\t.\t0\t+\n"); },
         "chip.bed: 1 of 2 reads (50 %) lie past the end of their contig"},
        {"non-numeric start", "chip.bed", [](const std::string& p) { writeText(p, "chr1\t1\t50\t.\t0\t+\nchr1\t2x\t60\t.\t0\t+\n"); },
         "chip.bed line 2: start (column 2) is not a whole number: '2x'"},
        {"end before start", "chip.bed", [](const std::string& p) { writeText(p, "chr1\t70\t60\t.\t0\t+\n"); },
         "chip.bed line 1: end (column 3) must be greater than start"},
        {"no strand", "chip.bed", [](const std::string& p) { writeText(p, "# reads\nchr1\t1\t50\n"); },
         "chip.bed line 2: expected the strand"},
        {"bad strand", "chip.bed", [](const std::string& p) { writeText(p, "chr1\t1\t50\t.\t0\t.\n"); },
         "chip.bed line 1: strand (column 6) must be + or -, not '.'"},
        {"truncated gzip", "chip.bed.gz",
         [](const std::string& p) {
             std::string text;
             // Most of these reads lie past the end of chr1, yet the read error is the one
             // expected.
             for (int i = 0; i < 20000; i++) text += "chr1\t" + std::to_string(i) + "\t" + std::to_string(i + 36) + "\t.\t0\t+\n";
             writeGzip(p, text);
             fs::resize_file(p, fs::file_size(p) / 2);
         },
         "chip.bed.gz: read error after line "},
        {"unsorted BAM", "chip.bam",
         [](const std::string& p) {
             writeAlignments(p, "@SQ\tSN:chr1\tLN:1000\nb\t0\tchr1\t500\t60\t4M\t*\t0\t0\tACGT\t*\n"
                                "a\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\t*\n", "wb");
         },
         "chip.bam: not sorted by coordinate: record 2 (chr1:100) comes after chr1:500"},
        {"BAM without its end", "chip.bam",
         [&](const std::string& p) {
             writeAlignments(p, many, "wb");
             fs::resize_file(p, fs::file_size(p) - 28);  // the empty end-of-file block
         },
         "chip.bam: truncated"},
        {"BAM cut inside a block", "chip.bam",
         [&](const std::string& p) {
             writeAlignments(p, many, "wb");
             fs::resize_file(p, fs::file_size(p) / 2);
         },
         "chip.bam: truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        options.chip = tmp.path(c.chip_name);
        // The file is made only after options.chip is set, because each maker writes to the path
        // it is handed. The missing-file case makes nothing.
        c.make(options.chip);
        std::string message = errorOf();
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // The full path is checked apart from the message, since the expected texts hold at most
        // the file's name.
        EXPECT_NE(message.find(tmp.path(c.chip_name)), std::string::npos) << message;
        EXPECT_FALSE(fs::exists(options.outdir));
        fs::remove(options.chip);
    }
}

TEST_F(Prep, ABadControlFileIsNamedAndLeavesNoRunDirectory)
{
    // The ChIP signal track is being written while the control is read.
    writeText(options.control, "chr1\t10\t60\t.\t0\t+\nchr1\t20\t70\t.\t0\t*\n");
    // The first control line is valid, so the failure comes from the second, after reading has
    // begun. The comparison is of the whole message, which must name the control and not the ChIP
    // file.
    EXPECT_EQ(errorOf(), options.control + " line 2: strand (column 6) must be + or -, not '*'");
    EXPECT_FALSE(fs::exists(options.outdir));
}

TEST_F(Prep, AnEarlierRunIsReplacedOnlyOnSuccess)
{
    run();
    const std::string earlier = "brenvik_run_directory\t1\nearlier\n";  // ours, of any version
    // The marker replaces the new manifest, so the test can tell whether the directory was left
    // alone. Its first line still carries the magic word, without which the last run would refuse
    // to replace it.
    writeText(options.outdir + "/manifest.tsv", earlier);
    writeText(options.chip, "chr1\tx\t1\t.\t0\t+\n");
    EXPECT_NE(errorOf(), "");
    // The failed run must leave the earlier directory as it was, which means the new one cannot be
    // built in its place.
    EXPECT_EQ(readText(options.outdir + "/manifest.tsv"), earlier);

    // One read instead of the fixture's two, so a count of 1 shows that the directory now comes
    // from this run.
    writeGzip(options.chip, "chr1\t100\t136\tr1\t0\t+\n");
    run();
    EXPECT_EQ(manifestOf(options.outdir)["chip_reads_kept"], "1");
}

// Every file a preparation writes, with every option that adds one, is known
// as its own; what anyone else puts inside is named and never replaced.
TEST_F(Prep, WhatOthersPutInsideARunDirectoryIsNamedAndKept)
{
    writeText(tmp.path("mappable.bed"), "chr1\t0\t900\nchr3\t0\t500\nchrX\t0\t300\n");
    writeText(tmp.path("blacklist.bed"), "chr1\t950\t1000\n");
    options.mappable = tmp.path("mappable.bed");
    options.blacklist = tmp.path("blacklist.bed");
    options.control_signal = true;
    run();
    // The baseline: a directory just written must have nothing unknown in it. An option that adds
    // a file which unwrittenEntries does not know would make the next run refuse its own output.
    EXPECT_EQ(unwrittenEntries(options.outdir), std::vector<std::string>{});
    fs::create_directories(options.outdir + "/results");
    writeText(options.outdir + "/results/report.txt", "871 regions\n");
    writeText(options.outdir + "/chip/notes.md", "mine\n");
    writeText(options.outdir + "/signal/chr1.txt", "mine\n");  // a name of the wrong folder's kind
    // The entries come sorted, and an unknown directory is listed once with a slash, without its
    // contents. A file called chr1.txt belongs in chip and control, but the tracks in signal end
    // in .sgr.
    EXPECT_EQ(unwrittenEntries(options.outdir), (std::vector<std::string>{"chip/notes.md", "results/", "signal/chr1.txt"}));
    std::string message = errorOf();
    EXPECT_NE(message.find(options.outdir + " holds chip/notes.md, results/, signal/chr1.txt, which brenvik-prep did not write"),
              std::string::npos) << message;
    EXPECT_EQ(readText(options.outdir + "/results/report.txt"), "871 regions\n");
    EXPECT_TRUE(fs::exists(options.outdir + "/manifest.tsv"));
}

TEST_F(Prep, MissingParentDirectoriesAreMade)
{
    // Two levels are missing, and one name has a space in it.
    options.outdir = tmp.path("results/sample 1/run");
    run();
    EXPECT_TRUE(fs::is_regular_file(options.outdir + "/manifest.tsv"));
}

TEST_F(Prep, ADirectoryThatIsNoRunIsNeverReplaced)
{
    // A file called manifest.tsv is not enough to make a directory replaceable: it must begin with
    // the magic line, so an empty manifest and one that begins with "version" are refused as well.
    struct {
        const char* file;
        const char* content;
    } cases[] = {{"thesis.tex", "mine\n"},
                 {"manifest.tsv", "sample\tcondition\n"},    // a user's own file of our name
                 {"manifest.tsv", "version\t1\n"},           // a run directory before the magic line
                 {"manifest.tsv", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.content);
        fs::create_directory(options.outdir);
        writeText(options.outdir + "/" + c.file, c.content);
        std::string message = errorOf();
        EXPECT_NE(message.find("is not a run directory"), std::string::npos) << message;
        // The refusal must leave the user's file unchanged, not only report it.
        EXPECT_EQ(readText(options.outdir + "/" + c.file), c.content);
        fs::remove_all(options.outdir);
    }
}

TEST_F(Prep, TheRunDirectoryReadsBackAsItWasMade)
{
    options.blacklist = tmp.path("blacklist.bed");
    writeText(options.blacklist, "chr1\t0\t10\n");
    options.chip = tmp.path("chip\tfile\n.bed");  // a path no manifest line may be broken by
    writeText(options.chip, "chr1\t100\t136\tr1\t0\t+\nchr9\t1\t5\t.\t0\t+\n");
    PreparedRun made = run();
    PreparedRun back = readRunDirectory(options.outdir);
    // The chip path holds a tab and a newline, the very characters that separate manifest fields
    // and lines. They have to be escaped on writing and restored on reading for this and the path
    // comparison below to hold.
    EXPECT_EQ(back.manifest, made.manifest);
    EXPECT_EQ(back.chip, options.chip);
    EXPECT_EQ(back.blacklist, options.blacklist);
    EXPECT_EQ(back.genome, made.genome);
    EXPECT_EQ(back.genome_source, "sizes");
    EXPECT_EQ(back.windows_per_chromosome, made.windows_per_chromosome);
    EXPECT_EQ(back.dropped_chip, made.dropped_chip);
    EXPECT_EQ(back.dropped_chip.at("not_in_genome"), 1);
    EXPECT_EQ(back.chip_fragments, 1);
    ASSERT_EQ(back.contigs.size(), made.contigs.size());
    for (size_t i = 0; i < back.contigs.size(); i++) {
        EXPECT_EQ(back.contigs[i].name, made.contigs[i].name);
        EXPECT_EQ(back.contigs[i].stem, made.contigs[i].stem);
        EXPECT_EQ(back.contigs[i].mappable_bases, made.contigs[i].mappable_bases);
    }
    // The blacklist takes 10 of the 1000 bases of chr1.
    EXPECT_EQ(back.contigs[0].mappable_bases, 990);
}

// The call runs on what the preparation hands over in memory; a kept run
// directory is read from its files.  Both must tell the same.
TEST_F(Prep, WhatIsHandedOverInMemoryIsWhatTheFilesHold)
{
    options.blacklist = tmp.path("blacklist.bed");
    // The regions of chr1 are given out of order on purpose; both the memory and the file must
    // hold them sorted by start.
    writeText(options.blacklist, "chr1\t150\t260\nchr1\t0\t10\nchrX\t5\t7\n");
    options.mappable = tmp.path("mappable.bed");
    writeText(options.mappable, "chr1\t0\t400\nchr1\t420\t1000\nchr3\t0\t500\nchrX\t0\t300\n");
    PreparedRun made = run();
    std::string mappability, blacklist, mappable;
    auto regions = [](const std::string& name, const std::vector<std::pair<int64_t, int64_t>>& list) {
        std::string text;
        for (const auto& [start, end] : list) text += name + "\t" + std::to_string(start) + "\t" + std::to_string(end) + "\n";
        return text;
    };
    // Rebuilds the text of three files from memory, in the order of contigs, windows and regions.
    // The comparison is of whole strings, so a difference in order fails as a wrong number would.
    for (const PreparedContig& c : made.contigs) {
        for (size_t w = 0; w < c.window_mappable.size(); w++)
            mappability += c.stem + "\t" + std::to_string(w) + "\t" + std::to_string(c.window_mappable[w]) + "\n";
        blacklist += regions(c.name, c.blacklist);
        mappable += regions(c.name, c.mappable_regions);
    }
    EXPECT_EQ(mappability, readText(options.outdir + "/contig_mappability.txt"));
    EXPECT_EQ(blacklist, readText(options.outdir + "/blacklist.bed"));
    EXPECT_EQ(mappable, readText(options.outdir + "/mappable.bed"));
    EXPECT_EQ(made.contigs[0].blacklist, (std::vector<std::pair<int64_t, int64_t>>{{0, 10}, {150, 260}}));
    EXPECT_EQ(made.contigs[0].window_mappable[1], 50);  // 100..199 less 150..199
    EXPECT_EQ(made.manifest, readRunDirectory(options.outdir).manifest);
}

TEST_F(Prep, RunDirectoriesOfOtherVersionsAreRefusedByTheReader)
{
    run();
    struct {
        const char* first_line;
        const char* message;
    } cases[] = {{"version\t1", "is a run directory of an earlier brenvik-prep (version\t1), which this one cannot read"},
                 {"brenvik_run_directory\t3", "is a run directory of version 3; this brenvik-prep reads version 2"},
                 {"genome\thg19", "does not start with 'brenvik_run_directory': not a run directory"}};
    std::string manifest = readText(options.outdir + "/manifest.tsv");
    // Begins with the newline that ends the first line, so each case swaps that line alone and
    // leaves the other entries valid.
    std::string rest = manifest.substr(manifest.find('\n'));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first_line);
        writeText(options.outdir + "/manifest.tsv", c.first_line + rest);
        try {
            readRunDirectory(options.outdir);
            // Reached only if the reader accepts the directory, which would otherwise pass
            // unnoticed.
            ADD_FAILURE() << "read";
        } catch (const PrepError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A directory without any manifest must give the same kind of error as one with a wrong first
    // line.
    fs::remove(options.outdir + "/manifest.tsv");
    EXPECT_THROW(readRunDirectory(options.outdir), PrepError);
}

}  // namespace
