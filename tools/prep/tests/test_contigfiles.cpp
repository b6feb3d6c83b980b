// Per-contig files written from buffers: whatever the order of the lines and
// however small the memory budget, each file holds its contig's lines in the
// order they came, and a contig without lines still gets its (empty) file.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "contigfiles.h"
#include "failure.h"
#include "fixtures.h"

namespace {

class ContigFilesBudget : public ::testing::TestWithParam<size_t> {};

TEST_P(ContigFilesBudget, EveryFileHoldsItsLinesInOrder)
{
    TempDir tmp;
    const size_t n = 40;
    std::vector<std::string> paths, expected(n);
    for (size_t c = 0; c < n; c++) paths.push_back(tmp.path("c" + std::to_string(c) + ".txt"));
    ContigFiles files(paths, GetParam());
    std::mt19937 random(5);
    for (int i = 0; i < 20000; i++) {
        size_t c = random() % (n - 1);  // the last contig gets nothing
        std::string line = std::to_string(i) + std::string(random() % 100, 'x') + "\n";
        char* p = files.room(c);
        std::memcpy(p, line.data(), line.size());
        files.wrote(c, p + line.size());
        expected[c] += line;
    }
    files.close();
    for (size_t c = 0; c < n; c++) ASSERT_EQ(readText(paths[c]), expected[c]) << c;
}

// A budget large enough for every buffer, one that makes them go out now and
// then, and none at all.
INSTANTIATE_TEST_SUITE_P(Budgets, ContigFilesBudget, ::testing::Values(size_t{32} << 20, size_t{8192}, size_t{0}));

TEST(ContigFiles, AFileThatCannotBeMadeIsNamed)
{
    TempDir tmp;
    ContigFiles files({tmp.path("missing/c.txt")});
    try {
        files.close();
        ADD_FAILURE() << "no error";
    } catch (const PrepError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot create " + tmp.path("missing/c.txt")), std::string::npos)
            << e.what();
    }
}

}  // namespace
