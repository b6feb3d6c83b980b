// The calls of a replicate analysis and the one preparation of each control:
// a call takes the control reads of the run that prepared the same control,
// and is prepared with its own when its contigs differ from that run's.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "held_reads.h"
#include "replicates.h"

namespace {

// Three ChIP files in groups of 2 and 1: a1 and a2 make up rep1, b makes up rep2. The control's
// groups are counts of files in the same way, so {2} is one control of both files for the two
// replicates, {1, 1} gives each its own, and empty lists mean no control.
CallOptions twoReplicates(const std::vector<std::string>& control, const std::vector<size_t>& control_groups)
{
    CallOptions o;
    o.chip = {"a1.bed", "a2.bed", "b.bed"};
    o.chip_groups = {2, 1};
    o.control = control;
    o.control_groups = control_groups;
    return o;
}

// label -> the label of the call whose control it reads ("pooled", or its own label).
std::map<std::string, std::string> controlSources(const std::vector<ReplicateCall>& calls)
{
    std::map<std::string, std::string> from;
    // control_from is an index into this same list unless it equals one of the two constants, so
    // both are ruled out before it is used as one.
    for (const ReplicateCall& c : calls)
        from[c.label] = c.control_from == POOLED_CONTROL ? "pooled"
                        : c.control_from == OWN_CONTROL  ? c.label
                                                         : calls[static_cast<size_t>(c.control_from)].label;
    return from;
}

TEST(ReplicateCalls, EachControlIsPreparedOnce)
{
    // With a single control group the halves of a replicate name the pooled run directly, not the
    // replicate they were split from.
    const std::map<std::string, std::string> one_control = {
        {"rep1", "pooled"},         {"rep2", "pooled"},         {"pooled_half1", "pooled"}, {"pooled_half2", "pooled"},
        {"rep1_half1", "pooled"},   {"rep1_half2", "pooled"},   {"rep2_half1", "pooled"},   {"rep2_half2", "pooled"}};
    EXPECT_EQ(controlSources(replicateCalls(twoReplicates({"c1.bed", "c2.bed"}, {2}))), one_control);
    // With a control each, a replicate prepares its own and its halves read that one; the pooled
    // halves still take the pooled run's.
    const std::map<std::string, std::string> one_each = {
        {"rep1", "rep1"},           {"rep2", "rep2"},           {"pooled_half1", "pooled"}, {"pooled_half2", "pooled"},
        {"rep1_half1", "rep1"},     {"rep1_half2", "rep1"},     {"rep2_half1", "rep2"},     {"rep2_half2", "rep2"}};
    EXPECT_EQ(controlSources(replicateCalls(twoReplicates({"c1.bed", "c2.bed"}, {1, 1}))), one_each);
    for (const auto& [label, from] : controlSources(replicateCalls(twoReplicates({}, {}))))
        EXPECT_EQ(from, label) << "without a control";
}

// The run each sample's held reads were made for, by their address.
std::mutex made_mutex;
// The keys own nothing: an address identifies its reads while some run still holds them, and if it
// is used again after a release, heldFor overwrites the entry with the newer label.
std::map<const HeldReads*, std::string> made_for;

std::shared_ptr<const HeldReads> heldFor(const std::string& dir, size_t contigs)
{
    auto held = std::make_shared<const HeldReads>(std::vector<int64_t>(contigs, 1000));
    std::lock_guard<std::mutex> hold(made_mutex);
    made_for[held.get()] = dir;
    return held;
}

// The control reads get an object under this run's own label even without a control, so a control
// taken from another run shows as a change of label, and its counts as a change from 0 to 7.
RunContigs runOf(const std::string& dir, const std::vector<std::string>& contigs, bool with_control)
{
    RunContigs run;
    run.dir = dir;
    run.chip_held = heldFor(dir, contigs.size());
    run.control_held = heldFor(dir, contigs.size());
    run.has_control = with_control;
    run.chip_reads = 10;
    run.control_reads = with_control ? 7 : 0;
    for (const std::string& name : contigs) {
        RunContig c;
        c.name = name;
        c.length = 1000;
        c.control_reads = with_control ? 7 : 0;
        run.contigs.push_back(c);
    }
    return run;
}

TEST(ReplicateRuns, ReadTheSharedControlAndPrepareTheirOwnWhereContigsDiffer)
{
    CallOptions o = twoReplicates({"c1.bed", "c2.bed"}, {1, 1});
    const std::vector<ReplicateCall> calls = replicateCalls(o);
    const RunContigs pooled = runOf("pooled", {"chr1", "chr2"}, true);
    std::mutex mutex;
    // Calls to prepare may overlap, so the lock guards this list and its order is not fixed; it is
    // sorted before the comparison.
    std::vector<std::string> prepared;  // label and whether with its control
    auto prepare = [&](const ReplicateCall& c, bool with_control) {
        {
            std::lock_guard<std::mutex> hold(mutex);
            prepared.push_back(c.label + (with_control ? "+control" : ""));
        }
        // The second replicate's second half: aligned to other contigs than its replicate.
        const bool other = c.label == "rep2_half2";
        // The suffix keeps the two preparations of one call apart: rep2_half2 is first made as
        // "rep2_half2_chip", then, its one contig not matching rep2's two, again as "rep2_half2".
        return runOf(c.label + (with_control ? "" : "_chip"), other ? std::vector<std::string>{"chr1"}
                                                                    : std::vector<std::string>{"chr1", "chr2"},
                     with_control);
    };
    const std::vector<RunContigs> runs = prepareReplicateRuns(calls, pooled, prepare, 3);
    ASSERT_EQ(runs.size(), calls.size());
    std::sort(prepared.begin(), prepared.end());
    // Nine preparations for eight calls, rep2_half2 being the one made twice. '+' sorts before
    // '_', which puts "rep1+control" ahead of "rep1_half1".
    EXPECT_EQ(prepared, (std::vector<std::string>{"pooled_half1", "pooled_half2", "rep1+control", "rep1_half1",
                                                  "rep1_half2", "rep2+control", "rep2_half1", "rep2_half2",
                                                  "rep2_half2+control"}));
    // Relies on runs[c] belonging to calls[c], hence the size check above. The checks inside are
    // EXPECTs because an ASSERT's bare return does not compile in a lambda that returns a string.
    auto controlDir = [&](const std::string& label) {
        for (size_t c = 0; c < calls.size(); c++)
            if (calls[c].label == label) {
                const RunContigs& run = runs[c];
                EXPECT_TRUE(run.has_control) << label;
                EXPECT_EQ(run.control_reads, 7) << label;
                for (const RunContig& contig : run.contigs) EXPECT_EQ(contig.control_reads, 7) << label;
                // The ChIP reads must come from the same preparation as the run's directory, even
                // where the control reads were taken from another run.
                EXPECT_EQ(made_for.at(run.chip_held.get()), run.dir) << label;
                return made_for.at(run.control_held.get());
            }
        return std::string("none");
    };
    EXPECT_EQ(controlDir("pooled_half2"), "pooled");
    EXPECT_EQ(controlDir("rep1_half1"), "rep1");
    EXPECT_EQ(controlDir("rep2_half1"), "rep2");
    EXPECT_EQ(controlDir("rep2_half2"), "rep2_half2");
    EXPECT_EQ(controlDir("rep2"), "rep2");
}

}  // namespace
