// The signal track written on its own thread: each chromosome's file and
// count as the direct computation gives them, and an error handed to the
// caller instead of a hang.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "coverage.h"
#include "failure.h"
#include "fixtures.h"
#include "readfiles.h"
#include "signalwriter.h"

namespace {

// A contig without reads between two with reads.
Genome threeContigs()
{
    Genome g;
    g.label = "test";
    g.add("chr1", 5000, "test");
    g.add("2L", 300, "test");
    g.add("scaffold_9", 800, "test");
    return g;
}

TEST(SignalWriter, EveryChromosomeGetsTheTrackOfItsReads)
{
    TempDir tmp;
    std::filesystem::create_directory(tmp.path("reads"));
    std::filesystem::create_directory(tmp.path("signal"));
    Genome genome = threeContigs();
    ReadFiles chip(tmp.path("reads"), genome, true);
    // The fragment starts as the engine places them: a reverse read's at its
    // end less the fragment length.
    std::vector<std::vector<int32_t>> starts(3);
    for (int i = 0; i < 300; i++) {
        int32_t pos = (i * 37) % 4900;
        chip.add(0, pos, 36, i % 3 == 0);
        starts[0].push_back(i % 3 == 0 ? pos + 36 - 200 : pos);
    }
    chip.add(2, 700, 50, true);
    starts[2].push_back(700 + 50 - 200);
    chip.close();

    SignalWriter signal(tmp.path("signal"), genome, 200, chip, 1);
    for (size_t c = 0; c < genome.size(); c++) {
        const std::string& stem = genome[c].stem;
        SCOPED_TRACE(stem);
        FILE* direct = std::fopen(tmp.path(stem + ".direct").c_str(), "w");
        int64_t lines = writeSignal(direct, stem, starts[c], 200, genome[c].length);
        std::fclose(direct);
        EXPECT_EQ(signal.lines(c), lines);
        EXPECT_EQ(readText(tmp.path("signal/" + stem + ".sgr")), readText(tmp.path(stem + ".direct")));
    }
    EXPECT_GT(signal.lines(0), 10);
}

TEST(SignalWriter, AFileThatCannotBeMadeIsReportedForItsContigAndAfter)
{
    TempDir tmp;
    Genome genome = threeContigs();
    std::filesystem::create_directory(tmp.path("reads"));
    ReadFiles chip(tmp.path("reads"), genome, true);
    chip.add(0, 100, 36, false);
    chip.close();
    SignalWriter signal(tmp.path("missing"), genome, 200, chip);
    for (size_t contig : {0, 2}) {
        try {
            signal.lines(contig);
            ADD_FAILURE() << "no error for contig " << contig;
        } catch (const PrepError& e) {
            EXPECT_NE(std::string(e.what()).find("cannot create " + tmp.path("missing/chr1.sgr")), std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
