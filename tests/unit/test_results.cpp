// The result table and the final report: sorted by p-value, q-value p * N /
// rank, the zero-p-value block first by z-score.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"

namespace {

const std::string HEADER = "Chr\tStart\tStop\tSample_tags\tAdj_control_tags\tEnrichment\tExcess\tp_value\tq_value\n";

struct Entry {
    int start; // tells the entries apart
    long double pval, zscore;
};

// Each entry becomes chr1 <start> <start + 99> 10 2 5 8 <pval>.
Data tableOf(const std::vector<Entry>& entries)
{
    Data data = newData();
    char cname[] = "chr1";
    for (const Entry& e : entries) insertData(data, cname, e.start, e.start + 99, 10, 2, 5, 8, e.pval, e.zscore);
    return data;
}

std::string line(int start, const char* pval, const char* qvalue)
{
    return "chr1\t" + std::to_string(start) + "\t" + std::to_string(start + 99) + "\t10\t2\t5\t8\t" + pval + "\t" +
           qvalue + "\n";
}

std::string reportOf(Data data)
{
    FILE* out = tmpfile();
    sortData(data);
    fprintfData(out, data);
    rewind(out);
    std::string text = restOf(out);
    fclose(out);
    return text;
}

struct Case {
    std::string name;
    double pval_thresh;
    std::vector<Entry> entries; // in insertion order
    std::string report;
};

const std::vector<Case> CASES = {
    {"empty table", 0.05, {}, ""},
    // N 4: q 0.01 * 4 / 2 = 0.02, 0.02 * 4 / 3 = 0.0267, 0.5 * 4 / 4 = 0.5 left out
    {"worked example", 0.05, {{300, 0.02L, 0}, {400, 0.5L, 0}, {100, 0, -3}, {200, 0.01L, 0}},
     HEADER + line(100, "0", "0") + line(200, "0.01", "0.02") + line(300, "0.02", "0.0266667")},
    // 0.3 at rank 1 gets 0.6 and is left out, 0.4 at rank 2 gets 0.4
    {"a later region can pass where an earlier fails", 0.5, {{100, 0.3L, 0}, {200, 0.4L, 0}},
     HEADER + line(200, "0.4", "0.4")},
    {"q-value equal to the threshold", 0.25, {{100, 0.125L, 0}, {200, 0.375L, 0}}, HEADER + line(100, "0.125", "0.25")},
    // no zero block: rank 1 has q = p * N
    {"q-value above 1", 2, {{100, 0.9L, 0}, {200, 0.95L, 0}}, HEADER + line(100, "0.9", "1.8") + line(200, "0.95", "0.95")},
    {"negative threshold keeps only the zero block", -1, {{100, 0.001L, 0}, {200, 0, -2}},
     HEADER + line(200, "0", "0")},
    // zero block by z-score, equal z-scores in insertion order
    {"every p-value zero", 0.05, {{100, 0, -5}, {200, 0, -9}, {300, 0, -5}},
     HEADER + line(200, "0", "0") + line(100, "0", "0") + line(300, "0", "0")},
    // equal p-values: the later insertion takes the lower rank; ranks count the zero block
    {"equal p-values", 1, {{100, 0.1L, 0}, {200, 0.1L, 0}, {300, 0, -1}},
     HEADER + line(300, "0", "0") + line(200, "0.1", "0.15") + line(100, "0.1", "0.1")},
};

TEST(FinalReport, QValuesAndOrder)
{
    setTestConfig();
    for (const Case& c : CASES) {
        PVAL_THRESH = c.pval_thresh;
        EXPECT_EQ(reportOf(tableOf(c.entries)), c.report) << c.name;
    }
}

TEST(ResultTable, GrowsOnTheInsertionThatFillsItAndKeepsItsOwnNames)
{
    Data data = newData();
    EXPECT_EQ(data->size, 10);
    char cname[] = "chr7";
    for (int k = 0; k < 10; k++) insertData(data, cname, k, k + 1, 3, 1, 1.5L, 2, 0.25L, -1);
    strcpy(cname, "chr9");
    EXPECT_EQ(data->nps, 10);
    EXPECT_EQ(data->size, 20);
    EXPECT_STREQ(data->ps[9]->cname, "chr7");
    EXPECT_EQ(data->ps[9]->start, 9);
    EXPECT_EQ(data->ps[9]->control_tags, 1);
    EXPECT_EQ(data->ps[9]->zscore, -1);
    freeData(data);
}

// The merge takes the left entry only when its key is strictly smaller: ties
// come out reversed, and a key that cannot be ordered fails every comparison,
// so the right side is taken.  Worked through the splits 2 + 3, 1 + 2 by hand.
TEST(ResultTable, SortsAreAntiStableAndLeaveTheirInputAlone)
{
    std::vector<Entry> entries = {{1, 0.5L, 2}, {2, 0.1L, 1}, {3, 0.5L, 2}, {4, NAN, 0}, {5, 0.1L, 1}};
    Data data = tableOf(entries);
    struct Sort { Datum* (*sort)(Datum*, int); std::vector<int> order; };
    for (Sort s : {Sort{mergesortData, {5, 4, 2, 3, 1}}, Sort{mergesortZscore, {4, 5, 2, 3, 1}}}) {
        Datum* sorted = s.sort(data->ps, data->nps);
        std::vector<int> order;
        for (int k = 0; k < data->nps; k++) order.push_back(sorted[k]->start);
        EXPECT_EQ(order, s.order);
        free(sorted);
        for (int k = 0; k < data->nps; k++) EXPECT_EQ(data->ps[k]->start, k + 1);
    }
    free(mergesortData(data->ps, 0)); // an empty input reads no entry
    freeData(data);
}

} // namespace
