// The reads a preparation holds for the call: each strand's 5' ends given
// back ascending whatever order they came in, and the same reads, strands
// and positions as the read files list, with or without the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "held_reads.h"
#include "insertions.h"
#include "readfiles.h"

namespace {

struct HeldCase {
    const char* what;
    std::vector<int32_t> forward, reverse;
};

// Ends spread over the whole 31 bits, in an order of their own, with copies:
// several packed blocks that overlap.
std::vector<int32_t> scattered(size_t n)
{
    std::vector<int32_t> v;
    uint32_t x = 12345;
    for (size_t i = 0; i < n; i++) {
        x = x * 1103515245u + 12345u;
        v.push_back(static_cast<int32_t>(x >> 1) % (i % 3 == 0 ? 1000 : INT32_MAX));
    }
    v.push_back(INT32_MAX);
    v.push_back(0);
    return v;
}

std::vector<int32_t> ascending(size_t n, int32_t step)
{
    std::vector<int32_t> v;
    for (size_t i = 0; i < n; i++) v.push_back(static_cast<int32_t>(i / 2) * step);  // each twice
    return v;
}

std::vector<int32_t> sorted(std::vector<int32_t> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST(HeldReads, GiveEachStrandsEndsBackAscending)
{
    const HeldCase cases[] = {
        {"none", {}, {}},
        {"a few", {7, 3, 3}, {0}},
        {"far apart", {INT32_MAX, 1 << 29}, {1 << 30, 5, INT32_MAX - 1}},
        {"in position order over several blocks", ascending(40000, 300), ascending(17000, 9000)},
        {"scattered over several blocks", scattered(50000), scattered(20000)},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.what);
        HeldReads held({INT64_C(1) << 31, 100});
        for (size_t i = 0; i < std::max(c.forward.size(), c.reverse.size()); i++) {
            if (i < c.forward.size()) held.add(0, c.forward[i], false);
            if (i < c.reverse.size()) held.add(0, c.reverse[i], true);
        }
        held.add(1, 50, true);
        held.seal();
        const StrandEnds ends = held.ends(0);
        EXPECT_EQ(ends.length, INT64_C(1) << 31);
        EXPECT_EQ(ends.forward, sorted(c.forward));
        EXPECT_EQ(ends.reverse, sorted(c.reverse));
        EXPECT_EQ(held.reads(0), static_cast<int64_t>(c.forward.size() + c.reverse.size()));
        held.release(0);
        EXPECT_EQ(held.reads(0), 0);
        EXPECT_EQ(held.ends(1).reverse, std::vector<int32_t>({50}));  // another contig's left as it was
    }
}

// The 5' ends the read file lists for a contig, by strand.
StrandEnds listed(const std::string& text)
{
    StrandEnds ends;
    std::istringstream lines(text);
    std::string name, sequence, code, exact, one, two, file, strand;
    int32_t position;
    while (lines >> name >> sequence >> code >> exact >> one >> two >> file >> position >> strand)
        (strand == "R" ? ends.reverse : ends.forward).push_back(position);
    ends.forward = sorted(ends.forward);
    ends.reverse = sorted(ends.reverse);
    return ends;
}

class HeldAsListed : public ::testing::TestWithParam<bool> {};

// Single reads of several lengths on both strands, a blacklisted one, pairs
// as fragments and ATAC insertions: held exactly as the files list them.
TEST_P(HeldAsListed, TheHeldReadsAreTheReadFilesLines)
{
    const bool files = GetParam();
    TempDir tmp;
    Genome genome;
    genome.add("chr1", 10000, "test");
    genome.add("chr2", 5000, "test");
    Regions blacklist(2);
    blacklist[0].push_back({2000, 2100});
    ReadFiles reads(tmp.dir(), genome, false, &blacklist, nullptr, ReadsKept{files, true});
    reads.add(0, 100, 36, false);
    reads.add(0, 100, 36, true);   // 5' end at 135
    reads.add(0, 500, 76, true);   // at 575
    reads.add(0, 2050, 36, false); // blacklisted
    reads.add(0, 9990, 10, true);  // at the contig's last base
    reads.addFragment(1, 300, 250);
    reads.close();
    ReadFiles insertions(tmp.path("atac"), genome, false, nullptr, nullptr, ReadsKept{false, true});
    insertions.countInsertions(200);
    insertions.add(1, 1000, 50, false);
    insertions.add(1, 1000, 50, true);
    insertions.close();

    std::shared_ptr<const HeldReads> held = reads.takeHeld();
    ASSERT_TRUE(held);
    const StrandEnds chr1 = held->ends(0), chr2 = held->ends(1);
    EXPECT_EQ(chr1.forward, std::vector<int32_t>({100}));
    EXPECT_EQ(chr1.reverse, std::vector<int32_t>({135, 575, 9999}));
    EXPECT_EQ(chr2.forward, std::vector<int32_t>({300}));  // a fragment at its first base
    EXPECT_TRUE(chr2.reverse.empty());
    for (size_t c = 0; c < genome.size(); c++) EXPECT_EQ(held->reads(c), reads.counts.kept[c]);
    const StrandEnds atac = insertions.takeHeld()->ends(1);
    auto at = [](bool reverse) {
        return static_cast<int32_t>(windowFivePrime(insertionSite(1000, 50, reverse), 200, reverse));
    };
    EXPECT_EQ(atac.forward, std::vector<int32_t>({at(false)}));
    EXPECT_EQ(atac.reverse, std::vector<int32_t>({at(true)}));
    if (!files) {
        EXPECT_FALSE(std::filesystem::exists(tmp.path("chr1.txt")));
        return;
    }
    for (size_t c = 0; c < genome.size(); c++) {
        const StrandEnds file = listed(readText(tmp.path(genome[c].stem + ".txt")));
        const StrandEnds ends = held->ends(c);
        EXPECT_EQ(ends.forward, file.forward) << genome[c].name;
        EXPECT_EQ(ends.reverse, file.reverse) << genome[c].name;
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutFiles, HeldAsListed, ::testing::Bool());

}  // namespace
