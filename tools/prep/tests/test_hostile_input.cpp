// Alignment files that fuzzing turned up: each must be read to its end, or
// refused with the tool's own error, and account for every record.
#include <gtest/gtest.h>

#include <string>

#include "alignments.h"
#include "failure.h"
#include "fixtures.h"
#include "genome.h"
#include "readfiles.h"

namespace {

using namespace std::string_literals;

struct Case {
    const char* what;
    std::string sam;
    int64_t kept_chr1, kept_chr2; // chr2 reads htslib may also count as unmapped
};

TEST(HostileAlignments, EveryRecordIsKeptOrDroppedWithinTheHeaderItMet)
{
    const Case cases[] = {
        // A NUL cuts the header after chr1: htslib adds chr2 when a record names
        // it, past the references the header had when reading began.
        {"header cut by a NUL",
         "@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:chr1\tLN:10000\0@SQ\tSN:chr2\tLN:5000\n"
         "r1\t0\tchr1\t100\t60\t36M\t*\t0\t0\t*\t*\nr2\t16\tchr1\t200\t60\t36M\t*\t0\t0\t*\t*\n"
         "r3\t0\tchr2\t5\t60\t36M\t*\t0\t0\t*\t*\n"s,
         2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        writeText(tmp.path("in.sam"), c.sam);
        Genome genome;
        genome.add("chr1", 10000, "test");
        genome.add("chr2", 5000, "test");
        ReadFiles files(tmp.dir(), genome, false);
        readAlignments(tmp.path("in.sam"), genome, 0, nullptr, files);
        files.close();
        EXPECT_EQ(files.counts.kept[0], c.kept_chr1);
        EXPECT_EQ(files.counts.kept[1] + files.counts.dropped[DROP_UNMAPPED], c.kept_chr2);
    }
}

} // namespace
