// A replicate analysis: beside the pooled reads' call, a call of each
// replicate, of the two halves of a seeded split of the pooled ChIP reads
// (the pseudo-replicates) and of the two halves of each replicate, each with
// a relaxed cut-off; the IDR between every pair of replicates and between
// each pair of halves; the reproducible set and the consortium's figures.
//
// The final set is the pooled call's peaks at IDR <= the threshold between
// the pair of true replicates that passes the most of them (with two
// replicates, the one pair): Nt is their number, Np the pooled
// pseudo-replicates' number; the rescue ratio is max(Np, Nt) / min(Np, Nt),
// the self-consistency ratio the largest over the smallest number passing
// between a replicate's own halves.
#ifndef BRENVIK_CALL_REPLICATES_H
#define BRENVIK_CALL_REPLICATES_H

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "idr_peaks.h"
#include "options.h"
#include "pair_evidence.h"
#include "run_contigs.h"
#include "significance.h"

// The relaxed cut-off of every list the IDR ranks: p at most this.
constexpr double RELAXED_P = 0.01;

// Where a call's control comes from: the control is never split, so calls
// with the same control files read one preparation of it, the pooled run's
// or that of the first call (by index) that prepares it.
constexpr int OWN_CONTROL = -2, POOLED_CONTROL = -1;

// One call beside the pooled one: its reads, and for a half the split.
struct ReplicateCall {
    std::string label;  // rep1 .. repN, pooled_half1, pooled_half2, rep1_half1, ...
    std::vector<std::string> chip, control;
    int half = -1;  // 0 or 1: that half of the split of `chip` by `seed`; -1: every read
    uint64_t seed = 0;
    int control_from = OWN_CONTROL;  // or POOLED_CONTROL, or the index of the call whose control it reads
};

// The replicates first, in the order of the -t, then the pooled halves, then
// each replicate's halves.
std::vector<ReplicateCall> replicateCalls(const CallOptions& o);

// The run of each call, prepared side by side (each preparation on its own
// threads) by `prepare`, with its control only where the call has its own;
// the others read their control's files from `pooled` or the run that
// prepared it (prepared again with their own should its contigs differ, as
// replicates' headers may).
using PrepareCall = std::function<RunContigs(const ReplicateCall&, bool with_control)>;
std::vector<RunContigs> prepareReplicateRuns(const std::vector<ReplicateCall>& calls, const RunContigs& pooled,
                                             const PrepareCall& prepare, int threads);

// The relaxed lists written beside the reproducible set: one per replicate, then the pooled one.
std::vector<std::string> relaxedListNames(const std::string& name, size_t replicates);
// Whether `file` is one a replicate analysis named `name` writes, for any
// number of replicates: a later run of that name clears them.
bool isReplicateOutput(const std::string& name, const std::string& file);

// A call's relaxed list for the IDR: its candidates at p <= RELAXED_P,
// their signal the rank by p (ties by enrichment, then reads), their contigs as indexes into `contigs` (the pooled
// run's); `source` gets each peak's candidate index.
PeakList relaxedList(const RunContigs& run, const PairEvidence& evidence, const std::vector<Score>& scores,
                     const RunContigs& contigs, std::vector<size_t>* source = nullptr);

struct ReplicatePair {
    std::string a, b;
    OracleIdr idr;
};

struct ReplicateAnalysis {
    std::vector<ReplicatePair> true_pairs;  // every pair of replicates
    size_t chosen = 0;                     // the pair giving the final set
    ReplicatePair pseudo;                   // the pooled halves
    std::vector<ReplicatePair> self;        // each replicate's halves
    size_t nt = 0, np = 0;
    double rescue_ratio = 0, self_consistency_ratio = 0;  // infinite when a count is 0

    const OracleIdr& final() const { return true_pairs[chosen].idr; }
    std::vector<ReplicatePair> all() const;  // the true pairs, the pooled halves, each replicate's halves
    bool separated() const;                  // whether every pair's fit told the components apart
    std::vector<std::pair<std::string, std::string>> header() const;  // the figures as header lines
    std::string summary() const;  // one line for the log
    std::vector<std::string> warnings() const;  // one for each pair whose fit does not separate
};

// NAME_idr.tsv: the pooled peaks seen in both replicates of the final pair,
// with their partners' ranks in each replicate's list (1 the weakest) and
// their local and global IDR.
std::string idrPairsName(const std::string& name);
void writeIdrPairs(const std::string& path, const ReplicateAnalysis& analysis, const PeakList& pooled,
                   const RunContigs& contigs);

// `lists` in the order of replicateCalls.
ReplicateAnalysis analyseReplicates(const PeakList& pooled, const std::vector<PeakList>& lists, size_t replicates,
                                    double threshold, int threads);

#endif
