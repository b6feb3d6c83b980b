// The contig table: engine numbers, stems and the mitochondrial flag of any
// assembly's names, and the sources of contig lengths.
#include <gtest/gtest.h>

#include "failure.h"
#include "fixtures.h"
#include "genome.h"

namespace {

// Checks how contig names become engine numbers and stems, and how a genome is built from a sizes
// file or a built-in table. Number lookup is tested directly by name. The sizes-file tests write
// text to a temporary directory, load it, and query the resulting Genome by index, by name and by
// slot, so the three views have to agree. A number of 0 stands for a contig without an engine
// slot, and -1 for a lookup that finds nothing.
TEST(ChromNumber, NamesMapToTheEngineNumbering)
{
    // An expected 0 means the name has no engine number. The match is exact and case-sensitive: a
    // leading zero (chr01), a suffix (chr7_random) or another case (Chr1, chrx) gives 0, while a
    // missing "chr" prefix is accepted.
    struct {
        const char* name;
        int cnum;
    } cases[] = {{"chr1", 1},   {"chr9", 9},   {"chr10", 10},  {"chr22", 22},  {"chrX", 23},       {"chrY", 24},
                 {"chrM", 25},  {"chrMT", 25}, {"7", 7},       {"X", 23},      {"MT", 25},         {"chr23", 0},
                 {"chr0", 0},   {"chr01", 0},  {"chr123", 0},  {"Chr1", 0},    {"chrx", 0},        {"chr", 0},
                 {"", 0},       {"chrUn", 0},  {"chr7_random", 0}, {"chrX_random", 0}, {"chr1.fa", 0},
                 {"GL000191.1", 0}, {"chr6_ssto_hap7", 0}};
    for (const auto& c : cases) EXPECT_EQ(chromNumber(c.name), c.cnum) << c.name;
    // The round trip ties chromName to chromNumber, so a change to one numbering without the other
    // fails here.
    for (int cnum = 1; cnum <= MAX_CHROM; cnum++) EXPECT_EQ(chromNumber(chromName(cnum)), cnum) << cnum;
}

// Every contig of a sizes file, in its order, with its own name; stems and
// flags as the run directory names them.
struct Assembly {
    // Also becomes the test's name once the lambda below has dropped spaces and punctuation, so
    // two assemblies must still differ after that.
    const char* what;
    const char* sizes;
    const char* stems;   // space-separated, in the file's order
    const char* mito;    // the mitochondrial contig's name, "" for none
    // Lowest and highest engine number among the contigs that have one. Contigs numbered 0 do not
    // count: fly starts at 4 although four contigs come before it. Both are 0 if no contig has a
    // number.
    int min_cnum, max_cnum;
};

std::string stemsOf(const Genome& g)
{
    std::string stems;
    for (const Contig& c : g.contigs()) stems += (stems.empty() ? "" : " ") + c.stem;
    return stems;
}

class SizesFile : public ::testing::TestWithParam<Assembly> {};

TEST_P(SizesFile, EveryContigIsKeptInOrderWithItsStem)
{
    const Assembly& a = GetParam();
    TempDir tmp;
    writeText(tmp.path("g.sizes"), a.sizes);
    Genome g = genomeFromSizesFile(tmp.path("g.sizes"));
    EXPECT_EQ(g.source, "sizes");
    EXPECT_EQ(stemsOf(g), a.stems);
    std::string mito;
    for (const Contig& c : g.contigs())
        if (c.mitochondrial) mito += c.name;
    // Names of the flagged contigs are joined without a separator, so a second or missing flag
    // changes the string. The mixed assembly flags two and expects "MTmitochondrion_genome".
    EXPECT_EQ(mito, a.mito);
    EXPECT_EQ(g.minCnum(), a.min_cnum);
    EXPECT_EQ(g.maxCnum(), a.max_cnum);
    for (size_t i = 0; i < g.size(); i++) {
        EXPECT_EQ(g.find(g[i].name), static_cast<int>(i)) << g[i].name;
        // A slot leads back to one contig only. In the mixed assembly "1" comes after "chr1" and
        // must carry 0: with number 1 it would look up slot 1 and find index 0 instead of its own
        // index 1.
        if (g[i].cnum != 0) {
            EXPECT_EQ(g.inSlot(g[i].cnum), static_cast<int>(i)) << g[i].name;
        }
    }
    EXPECT_EQ(g.find("nowhere"), -1);
}

// Numbers follow the spelling of the name, not the biology: yeast's chrX is its tenth chromosome
// but takes slot 23, which makes 23 the minimum there. Arabidopsis spells "Chr" with a capital, so
// it gets no slots at all, yet ChrM is still flagged as mitochondrial.
INSTANTIATE_TEST_SUITE_P(
    Assemblies, SizesFile,
    ::testing::Values(
        Assembly{"fly", "2L\t23513712\n2R\t25286936\n3L\t28110227\n3R\t32079331\n4\t1348131\nX\t23542271\n"
                        "Y\t3667352\nM\t19524\n",
                 "contig1 contig2 contig3 contig4 chr4 chrX chrY chrM", "M", 4, 25},
        Assembly{"yeast", "chrI\t230218\nchrII\t813184\nchrIII\t316620\nchrIV\t1531933\nchrV\t576874\n"
                          "chrVI\t270161\nchrVII\t1090940\nchrVIII\t562643\nchrIX\t439888\nchrX\t745751\n"
                          "chrXI\t666816\nchrXII\t1078177\nchrXIII\t924431\nchrXIV\t784333\nchrXV\t1091291\n"
                          "chrXVI\t948066\nchrM\t85779\n",
                 "contig1 contig2 contig3 contig4 contig5 contig6 contig7 contig8 contig9 chrX contig11 contig12 "
                 "contig13 contig14 contig15 contig16 chrM",
                 "chrM", 23, 25},
        Assembly{"Arabidopsis", "Chr1\t30427671\nChr2\t19698289\nChrC\t154478\nChrM\t366924\n",
                 "contig1 contig2 contig3 contig4", "ChrM", 0, 0},
        // "1" after "chr1" finds the slot taken; a short contig is kept.
        Assembly{"Ensembl and UCSC mixed", "chr1\t5000\n1\t5000\nMT\t16569\nscaffold_1234\t2000\n"
                                           "# a comment\nmitochondrion_genome\t300\n",
                 "chr1 contig2 chrM contig4 contig5", "MTmitochondrion_genome", 1, 25}),
    [](const ::testing::TestParamInfo<Assembly>& info) {
        // gtest accepts only letters, digits and underscores in a parameter's name, so "Ensembl
        // and UCSC mixed" becomes "EnsemblandUCSCmixed".
        std::string name;
        for (const char* p = info.param.what; *p; p++)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

TEST(BuiltinGenome, MouseHasNoChromosomes20To22AndEveryTableEndsWithM)
{
    Genome mm10 = builtinGenome("mm10");
    EXPECT_EQ(mm10.source, "builtin");
    // The numbering keeps its gap: mouse stops at 19, slots 20 to 22 stay empty, and X is still
    // found in 23 rather than moving up.
    EXPECT_GE(mm10.inSlot(19), 0);
    EXPECT_EQ(mm10.inSlot(20), -1);
    EXPECT_EQ(mm10.inSlot(22), -1);
    EXPECT_GE(mm10.inSlot(23), 0);
    for (const char* name : {"hg19", "hg38", "mm10", "mm39"}) {
        Genome g = builtinGenome(name);
        EXPECT_EQ(g.minCnum(), 1) << name;
        EXPECT_EQ(g.maxCnum(), 25) << name;
        // The mitochondrial contig is looked up by position, as the last of the table, not through
        // its slot.
        const Contig& m = g[g.size() - 1];
        EXPECT_EQ(m.stem, "chrM") << name;
        EXPECT_TRUE(m.mitochondrial) << name;
        EXPECT_LT(m.length, g[0].length) << name;
    }
    EXPECT_THROW(builtinGenome("hg17"), PrepError);
}

TEST(SizesFile, ThreeThousandScaffoldsAreEveryOneAContig)
{
    TempDir tmp;
    std::string text;
    // Lengths run from 1001 to 4000, so index 2999 must hold scaffold_3000 with length 4000.
    for (int i = 1; i <= 3000; i++) text += "scaffold_" + std::to_string(i) + "\t" + std::to_string(1000 + i) + "\n";
    writeText(tmp.path("g.sizes"), text);
    Genome g = genomeFromSizesFile(tmp.path("g.sizes"));
    // An ASSERT, because the indexing below would run past the end of a shorter table.
    ASSERT_EQ(g.size(), 3000u);
    EXPECT_EQ(g[2999].name, "scaffold_3000");
    EXPECT_EQ(g[2999].stem, "contig3000");
    EXPECT_EQ(g[2999].length, 4000);
    EXPECT_EQ(g.find("scaffold_1500"), 1499);
    EXPECT_EQ(g.minCnum(), 0);
}

TEST(SizesFile, MalformedLinesAreNamedByFileAndLine)
{
    // "-5" is refused as not a whole number, whereas 0 and 3000000000 parse and then fail the
    // range check. The file with only a comment has no offending line, so its message names the
    // file alone.
    struct {
        const char* content;
        const char* message;
    } cases[] = {{"chr1\t100\nchr2\tabc\n", "g.sizes line 2: length (column 2) is not a whole number: 'abc'"},
                 {"chr1\n", "g.sizes line 1: expected a contig name and a length"},
                 {"chr1\t-5\n", "g.sizes line 1: length (column 2) is not a whole number"},
                 {"chr1\t3000000000\n", "g.sizes line 1: length of chr1 must be 1 to 2147483647"},
                 {"2L\t0\n", "g.sizes line 1: length of 2L must be 1 to 2147483647"},
                 {"chr1\t100\nchr1\t200\n", "g.sizes line 2: chr1 is given two different lengths"},
                 {"# nothing\n", "g.sizes: no contig listed"}};
    for (const auto& c : cases) {
        TempDir tmp;
        writeText(tmp.path("g.sizes"), c.content);
        try {
            genomeFromSizesFile(tmp.path("g.sizes"));
            ADD_FAILURE() << "no error for " << c.content;
        } catch (const PrepError& e) {
            // Searched for anywhere in the text, since the temporary directory's path may come
            // before the file name.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
