// Inputs are read completely or refused with a message naming the file or
// setting: compressed text cut between blocks, streams that can be read only
// once, byte-order marks, binary data, and settings the engine cannot take.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "failure.h"
#include "fixtures.h"
#include "prep.h"
#include "text.h"

namespace fs = std::filesystem;

namespace {

// Runs the whole preparation on small files and checks either the read counts in its manifest or
// the exact refusal. The fixture sets up options that pass, and each test then swaps in a stream,
// a damaged file or a bad setting. run() returns the manifest as a map and lets a PrepError
// through; errorOf() wraps it, returns the message and checks that no output directory is left.
// The generators below make reads at distinct positions, so the number kept can be compared with
// the number written.
std::string bedReads(int n)
{
    std::string text;
    for (int i = 0; i < n; i++)
        text += "chr1\t" + std::to_string(i * 10) + "\t" + std::to_string(i * 10 + 36) + "\t.\t0\t" +
                (i % 3 == 0 ? "-" : "+") + "\n";
    return text;
}

// Reads start 10 bases apart from position 1, as SAM counts from 1. The header gives chr1 the same
// 400000 bases as the sizes file, so a run can take its sizes from either; 30000 reads reach only
// position 299991.
std::string samReads(int n)
{
    std::string sam = "@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:chr1\tLN:400000\n";
    for (int i = 0; i < n; i++) sam += "r" + std::to_string(i) + "\t0\tchr1\t" + std::to_string(1 + i * 10) + "\t60\t4M\t*\t0\t0\tACGT\t*\n";
    return sam;
}

class Inputs : public ::testing::Test {
protected:
    TempDir tmp;
    PrepOptions options;
    // gtest calls this before each test, on a fresh fixture with its own directory. The 400000
    // bases of chr1 leave room for bedReads(20000), whose last read ends at 200026.
    void SetUp() override
    {
        writeText(tmp.path("g.sizes"), "chr1\t400000\n");
        options.chip = tmp.path("chip.bed");
        options.control = tmp.path("control.bed");
        options.outdir = tmp.path("run");
        options.chrom_sizes = tmp.path("g.sizes");
        options.window_size = 1000;
        options.fragment_length = 200;
        writeText(options.chip, bedReads(100));
        writeText(options.control, bedReads(50));
    }
    // Runs the preparation with the current options and reads back its manifest. Each line is
    // split at its first tab, so a value may itself contain tabs.
    std::map<std::string, std::string> run()
    {
        FILE* log = std::tmpfile();
        runPrep(options, log);
        std::fclose(log);
        std::map<std::string, std::string> values;
        std::istringstream in(readText(options.outdir + "/manifest.tsv"));
        for (std::string line; std::getline(in, line);)
            values[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
        return values;
    }
    // Use it only before a successful run in the same test: the output directory must not exist
    // after a refusal, and a run that passed would have left one there.
    std::string errorOf()
    {
        try {
            run();
        } catch (const PrepError& e) {
            EXPECT_FALSE(fs::exists(options.outdir));
            return e.what();
        }
        return "no error";
    }
};

TEST_F(Inputs, StreamsAreReadOnceAndWhole)
{
    // What a stream holds is read through the same opening that looked at its
    // format (and its header): none of it is lost to the looking.
    const std::string bam = tmp.path("reads.bam"), gz = tmp.path("reads.bed.gz");
    writeAlignments(bam, samReads(3000), "wb");
    writeGzip(gz, bedReads(20000));
    struct {
        const char* what;
        // The raw bytes sent through the pipe, still compressed for the gzip and BAM cases, so the
        // format has to be recognised from the stream itself.
        std::string content;
        bool sizes_from_header;
        const char* kept;
    } cases[] = {
        {"plain BED", bedReads(20000), false, "20000"},
        {"gzipped BED", readText(gz), false, "20000"},
        {"BAM, sizes from its header", readText(bam), true, "3000"},
        {"SAM, sizes from its header", samReads(3000), true, "3000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pipe = tmp.path(std::string("pipe ") + c.what);  // a stream's path is read once
        Fifo fifo(pipe, c.content);
        options.chip = pipe;
        // Without a sizes file the contig lengths can come only from the alignment header, which
        // must be read without losing the records behind it. The path is put back after the run
        // for the next case.
        if (c.sizes_from_header) options.chrom_sizes.clear();
        auto manifest = run();
        EXPECT_EQ(manifest["chip_reads_kept"], c.kept);
        fs::remove(pipe);
        options.chrom_sizes = tmp.path("g.sizes");
    }
}

TEST_F(Inputs, AStreamGivenTwiceIsRefused)
{
    const std::string pipe = tmp.path("pipe");
    Fifo fifo(pipe, bedReads(100));
    options.chip = options.control = pipe;
    EXPECT_EQ(errorOf(), pipe + ": a stream can be read only once (it is given twice, or read again); "
                                "save it to a file first");
}

TEST_F(Inputs, IncompleteOrForeignInputIsRefusedNamingTheFile)
{
    std::string sam = samReads(30000);
    struct {
        const char* what;
        std::string name;
        std::function<void(const std::string&)> make;
        // Compared as a prefix, so a message may go on after it, for example with the number of
        // the last line read.
        std::string message;  // after the path
        bool through_a_pipe;
    } cases[] = {
        {"BGZF text cut between blocks", "chip.bed.gz",
         [](const std::string& p) {
             writeBgzf(p, bedReads(20000), 5000);
             fs::resize_file(p, fs::file_size(p) - 28);  // its empty last block, the end-of-file marker
         },
         ": truncated: the BGZF end-of-file marker is missing after line ", false},
        {"the same through a pipe", "chip.bed.gz",
         [](const std::string& p) {
             std::string text = bedReads(20000);
             writeBgzf(p, text.substr(0, text.size() / 2), 5000);  // the whole file's first blocks
             fs::resize_file(p, fs::file_size(p) - 28);
         },
         ": truncated: the BGZF end-of-file marker is missing after line ", true},
        {"BAM through a pipe without its end", "chip.bam",
         [&](const std::string& p) {
             writeAlignments(p, sam, "wb");
             fs::resize_file(p, fs::file_size(p) - 28);
         },
         ": truncated (the end-of-file marker is missing)", true},
        {"an executable", "chip.bed", [](const std::string& p) { fs::copy_file("/proc/self/exe", p, fs::copy_options::overwrite_existing); },
         ": binary data of no format read here (BED, SAM, BAM or CRAM)", false},
        {"text with binary data in it", "chip.bed",
         [](const std::string& p) { writeText(p, bedReads(10) + std::string("chr1\t5\0\x01\x02", 8) + bedReads(5)); },
         ": binary data (a NUL byte) after line ", false},
    };
    // Two threads: each reader decompresses its own file; five: threads of its own.
    for (int threads : {2, 5})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(threads));
            options.threads = threads;
            const std::string file = tmp.path(c.name);
            c.make(file);
            std::unique_ptr<Fifo> fifo;
            options.chip = file;
            if (c.through_a_pipe) {
                options.chip = tmp.path("pipe " + std::to_string(threads) + " " + c.what);  // a stream is read once
                fifo = std::make_unique<Fifo>(options.chip, readText(file));
            }
            std::string message = errorOf();
            // rfind with position 0 matches only at the start, so this asks whether the message
            // begins with the path as given in the options, the pipe's path when there is one.
            EXPECT_EQ(message.rfind(options.chip + c.message, 0), 0u) << message;
            fifo.reset();
            fs::remove(options.chip);
            // Without a pipe this is the path just removed; fs::remove then returns false and does
            // not throw.
            fs::remove(file);
        }
}

TEST_F(Inputs, AByteOrderMarkIsNoPartOfTheFirstLine)
{
    // The mark stands directly before a read here, so a count of 100 shows that the first line's
    // contig name was still recognised.
    writeText(options.chip, "\xEF\xBB\xBF" + bedReads(100));
    writeText(options.control, "\xEF\xBB\xBF# reads\n" + bedReads(50));
    // The literal is split because a hex escape takes every hex digit that follows: "\xBFchr1"
    // would swallow the "c".
    writeText(options.chrom_sizes, "\xEF\xBB\xBF" "chr1\t400000\n");
    auto manifest = run();
    EXPECT_EQ(manifest["chip_reads_kept"], "100");
    EXPECT_EQ(manifest["control_reads_kept"], "50");
    std::string contigs = readText(options.outdir + "/contigs.tsv");
    // Skips the column headings and compares the 12 characters of "chr1", a tab, "400000" and a
    // tab, which shows that the mark did not get into the contig's name.
    EXPECT_EQ(contigs.substr(contigs.find('\n') + 1, 12), "chr1\t400000\t");
}

TEST_F(Inputs, SettingsTheEngineCannotTakeAreRefusedBeforeAnyWork)
{
    struct {
        const char* what;
        std::function<void(PrepOptions&)> set;
        // The first message's numbers follow from the longest contig: 249250621 windows times 25
        // slots is 6231265525. At 624 bases there are 399441 windows, or 9986025 in total, which
        // fits; at 623 there are 400082, or 10002050, which does not.
        std::string message;
    } cases[] = {
        {"window of one base on a human genome",
         [](PrepOptions& o) {
             o.chrom_sizes.clear();
             o.genome = "hg19";
             o.window_size = 1;
         },
         "--window-size 1 makes 249250621 windows per contig, 6231265525 over the 25 chromosome slots, more than "
         "the 10000000 the engine can hold; choose at least 624"},
        {"empty mappable set", [&](PrepOptions& o) { writeText(o.mappable = tmp.path("empty.bed"), "# nothing\n"); },
         "--mappable " + tmp.path("empty.bed") + ": no region on a contig of the genome"},
        {"mappable set on other chromosomes",
         [&](PrepOptions& o) { writeText(o.mappable = tmp.path("other.bed"), "chr2\t0\t1000\nchr1\t500000\t600000\n"); },
         "--mappable " + tmp.path("other.bed") + ": no region on a contig of the genome"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case changes a copy of good settings and is undone afterwards, so a refusal comes
        // from that case's change alone.
        PrepOptions saved = options;
        c.set(options);
        std::string message = errorOf();
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        options = saved;
    }
    run();  // and the settings restored pass
}

}  // namespace
