// The seeded split of the ChIP reads into halves (pseudo-replicates): the
// two halves of a seed part the reads, a seed gives the same halves every
// time and another seed others, and the control is never split.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "prep.h"

namespace {

class Split : public ::testing::Test {
protected:
    TempDir tmp;
    PrepOptions options;
    void SetUp() override
    {
        writeText(tmp.path("g.sizes"), "chr1\t100000\n");
        std::string reads;
        for (int i = 0; i < 1000; i++)  // many reads at one place too: copies are split like any read
            reads += "chr1\t" + std::to_string(i < 100 ? 5000 : 37 * i) + "\t" + std::to_string((i < 100 ? 5000 : 37 * i) + 50) +
                     "\tr\t0\t" + (i % 3 ? "+" : "-") + "\n";
        writeText(tmp.path("chip.bed"), reads);
        writeText(tmp.path("control.bed"), reads);
        options.chip = tmp.path("chip.bed");
        options.control = tmp.path("control.bed");
        options.chrom_sizes = tmp.path("g.sizes");
        options.fragment_length = 200;
        options.window_size = 10000;
    }
    // The sorted read lines of the ChIP (or control) of a preparation.
    std::vector<std::string> reads(int half, uint64_t seed, const char* sample = "chip")
    {
        options.chip_half = half;
        options.split_seed = seed;
        options.outdir = tmp.path("run" + std::to_string(half) + "_" + std::to_string(seed));
        FILE* log = std::tmpfile();
        runPrep(options, log, log);
        std::fclose(log);
        std::vector<std::string> lines;
        std::istringstream in(readText(options.outdir + "/" + sample + "/chr1.txt"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

TEST_F(Split, TheHalvesOfASeedPartTheReadsAndTheSeedDecides)
{
    const std::vector<std::string> all = reads(-1, 0), first = reads(0, 7), second = reads(1, 7);
    ASSERT_EQ(all.size(), 1000u);
    EXPECT_GT(first.size(), 420u);
    EXPECT_GT(second.size(), 420u);
    std::vector<std::string> joined;
    std::merge(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(joined));
    EXPECT_EQ(joined, all);
    long copies = 0;  // of the forward reads piled at 5000, about half
    for (const std::string& line : first) copies = std::max<long>(copies, std::count(first.begin(), first.end(), line));
    EXPECT_GT(copies, 20);
    EXPECT_LT(copies, 47);
    EXPECT_EQ(reads(0, 7), first);
    EXPECT_NE(reads(0, 8), first);
    EXPECT_EQ(reads(0, 7, "control").size(), 1000u);
}

}  // namespace
