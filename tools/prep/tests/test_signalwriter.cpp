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

Genome twoChromosomes()
{
    Genome g;
    g.label = "test";
    g.size[1] = 5000;
    g.size[3] = 800;
    return g;
}

TEST(SignalWriter, EveryChromosomeGetsTheTrackOfItsReads)
{
    TempDir tmp;
    std::filesystem::create_directory(tmp.path("reads"));
    std::filesystem::create_directory(tmp.path("signal"));
    Genome genome = twoChromosomes();
    ReadFiles chip(tmp.path("reads"), genome, 1, 3, 200, true);
    for (int i = 0; i < 300; i++) chip.add(1, (i * 37) % 4900, 36, i % 3 == 0);
    chip.add(3, 700, 50, true);
    chip.close();
    std::vector<int32_t> chr1 = chip.fragments(1), chr3 = chip.fragments(3);

    SignalWriter signal(tmp.path("signal"), genome, 1, 3, 200, chip);
    struct {
        int cnum;
        std::vector<int32_t> starts;
        int64_t size;
    } expected[] = {{1, chr1, 5000}, {2, {}, 0}, {3, chr3, 800}};
    for (auto& e : expected) {
        std::string name = chromName(e.cnum);
        SCOPED_TRACE(name);
        std::string text;
        int64_t lines = 0;
        if (e.size > 0) {
            FILE* direct = std::fopen(tmp.path(name + ".direct").c_str(), "w");
            lines = writeSignal(direct, name, e.starts, 200, e.size);
            std::fclose(direct);
            text = readText(tmp.path(name + ".direct"));
        }
        EXPECT_EQ(signal.lines(e.cnum), lines);
        EXPECT_EQ(readText(tmp.path("signal/" + name + ".sgr")), text);
    }
    EXPECT_GT(signal.lines(1), 10);
}

TEST(SignalWriter, AFileThatCannotBeMadeIsReportedForItsChromosomeAndAfter)
{
    TempDir tmp;
    Genome genome = twoChromosomes();
    std::filesystem::create_directory(tmp.path("reads"));
    ReadFiles chip(tmp.path("reads"), genome, 1, 3, 200, true);
    chip.add(1, 100, 36, false);
    chip.close();
    SignalWriter signal(tmp.path("missing"), genome, 1, 3, 200, chip);
    for (int cnum : {1, 3}) {
        try {
            signal.lines(cnum);
            ADD_FAILURE() << "no error for chromosome " << cnum;
        } catch (const PrepError& e) {
            EXPECT_NE(std::string(e.what()).find("cannot create " + tmp.path("missing/chr1.sgr")), std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
