// Chromosome numbering and the sources of chromosome sizes.
#include <gtest/gtest.h>

#include "failure.h"
#include "fixtures.h"
#include "genome.h"

namespace {

TEST(ChromNumber, NamesMapToTheEngineNumbering)
{
    struct {
        const char* name;
        int cnum;
    } cases[] = {{"chr1", 1},   {"chr9", 9},   {"chr10", 10},  {"chr22", 22},  {"chrX", 23},       {"chrY", 24},
                 {"chrM", 25},  {"chrMT", 25}, {"7", 7},       {"X", 23},      {"MT", 25},         {"chr23", 0},
                 {"chr0", 0},   {"chr01", 0},  {"chr123", 0},  {"Chr1", 0},    {"chrx", 0},        {"chr", 0},
                 {"", 0},       {"chrUn", 0},  {"chr7_random", 0}, {"chrX_random", 0}, {"chr1.fa", 0},
                 {"GL000191.1", 0}, {"chr6_ssto_hap7", 0}};
    for (const auto& c : cases) EXPECT_EQ(chromNumber(c.name), c.cnum) << c.name;
    for (int cnum = 1; cnum <= MAX_CHROM; cnum++) EXPECT_EQ(chromNumber(chromName(cnum)), cnum) << cnum;
}

TEST(BuiltinGenome, MouseHasNoChromosomes20To22AndEveryTableEndsWithM)
{
    Genome mm10 = builtinGenome("mm10");
    EXPECT_TRUE(mm10.has(19));
    EXPECT_FALSE(mm10.has(20));
    EXPECT_FALSE(mm10.has(22));
    EXPECT_TRUE(mm10.has(23));
    for (const char* name : {"hg19", "hg38", "mm10", "mm39"}) {
        Genome g = builtinGenome(name);
        EXPECT_EQ(g.minCnum(), 1) << name;
        EXPECT_EQ(g.maxCnum(), 25) << name;
        EXPECT_LT(g.size[25], g.size[19]) << name;  // the mitochondrion is the smallest
    }
    EXPECT_THROW(builtinGenome("hg17"), PrepError);
}

TEST(SizesFile, UnnumberedChromosomesArePassedOver)
{
    TempDir tmp;
    writeText(tmp.path("g.sizes"), "chr2\t5000\nchrUn_gl000220\t161802\n# comment\nchrX 7000\n");
    Genome g = genomeFromSizesFile(tmp.path("g.sizes"));
    EXPECT_EQ(g.size[2], 5000);
    EXPECT_EQ(g.size[23], 7000);
    EXPECT_EQ(g.chromosomes(), (std::vector<int>{2, 23}));
}

TEST(SizesFile, MalformedLinesAreNamedByFileAndLine)
{
    struct {
        const char* content;
        const char* message;
    } cases[] = {{"chr1\t100\nchr2\tabc\n", "g.sizes line 2: size (column 2) is not a whole number: 'abc'"},
                 {"chr1\n", "g.sizes line 1: expected a chromosome name and a size"},
                 {"chr1\t-5\n", "g.sizes line 1: size (column 2) is not a whole number"},
                 {"chr1\t3000000000\n", "g.sizes line 1: size of chr1 must be 1 to 2147483647"},
                 {"chr1\t100\nchr1\t200\n", "g.sizes line 2: chr1 is given two different sizes"},
                 {"chrUn\t100\n", "no chromosome chr1..chr22"}};
    for (const auto& c : cases) {
        TempDir tmp;
        writeText(tmp.path("g.sizes"), c.content);
        try {
            genomeFromSizesFile(tmp.path("g.sizes"));
            ADD_FAILURE() << "no error for " << c.content;
        } catch (const PrepError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
