// ATAC reads as Tn5 insertions: each end of a pair and each single read's 5'
// end shifted (+4 forward, -5 reverse), written as the one-base pseudo-read
// whose fragment is the window centred on the insertion, and the pairs'
// lengths counted for the ladder.
#include <gtest/gtest.h>

#include <string>

#include "alignments.h"
#include "fixtures.h"
#include "genome.h"
#include "insertions.h"
#include "readfiles.h"

namespace {

constexpr int WINDOW = 200;

std::string insertionsOf(const char* sam, Pairing pairing, int64_t& fragments_counted)
{
    TempDir tmp;
    const std::string path = tmp.path("reads.sam");
    writeAlignments(path, sam, "w");
    Genome genome;
    genome.add("chr1", 10000, "test");
    ReadFiles files(tmp.dir(), genome, true);
    files.countInsertions(WINDOW);
    readAlignments(path, genome, 0, nullptr, files, pairing);
    files.close();
    fragments_counted = files.fragment_lengths.total();
    return readText(tmp.path("chr1.txt"));
}

std::string line(int five_prime, char strand)
{
    return ">r\tN\tU0\t1\t0\t0\tchr1.fa\t" + std::to_string(five_prime) + "\t" + strand + "\n";
}

TEST(Insertions, BothEndsOfAPairAndTheFivePrimeEndOfASingleRead)
{
    int64_t fragments = 0;
    // Fragments [100, 336) and, at the contig's start, [0, 150).
    const std::string pairs = insertionsOf("@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:chr1\tLN:10000\n"
                                           "a\t99\tchr1\t1\t60\t36M\t=\t115\t150\t*\t*\n"
                                           "p\t99\tchr1\t101\t60\t36M\t=\t301\t236\t*\t*\n"
                                           "a\t147\tchr1\t115\t60\t36M\t=\t1\t-150\t*\t*\n"
                                           "p\t147\tchr1\t301\t60\t36M\t=\t101\t-236\t*\t*\n",
                                           Pairing::PAIRED, fragments);
    // insertions 4 and 144, 104 and 330: windows [-96, 103] (kept at the
    // contig's first base), [44, 243], [4, 203], [230, 429]
    EXPECT_EQ(pairs, line(0, 'F') + line(243, 'R') + line(4, 'F') + line(429, 'R'));
    EXPECT_EQ(fragments, 2);
    const std::string single = insertionsOf("@SQ\tSN:chr1\tLN:10000\nr1\t0\tchr1\t101\t60\t36M\t*\t0\t0\t*\t*\n"
                                            "r2\t16\tchr1\t201\t60\t36M\t*\t0\t0\t*\t*\n",
                                            Pairing::SINGLE, fragments);
    EXPECT_EQ(single, line(4, 'F') + line(329, 'R'));  // insertions 104 and 230
    EXPECT_EQ(fragments, 0);
}

TEST(Insertions, TheWindowIsCentredOnTheSiteAsThePipelineExtendsIt)
{
    for (int64_t site : {1000, 1001}) {
        // a reverse pseudo-read's fragment starts at its 5' base + 1 - the window
        const int64_t forward_start = windowFivePrime(site, WINDOW, false);
        const int64_t reverse_start = windowFivePrime(site, WINDOW, true) + 1 - WINDOW;
        EXPECT_EQ(forward_start, site - WINDOW / 2);
        EXPECT_EQ(reverse_start, forward_start);
    }
    EXPECT_EQ(insertionSite(100, 36, false), 104);
    EXPECT_EQ(insertionSite(100, 36, true), 130);
}

}  // namespace
