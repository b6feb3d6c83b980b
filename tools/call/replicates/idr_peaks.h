// The IDR of the peaks of one list (the oracle, e.g. the pooled reads' call)
// between two others: each oracle peak is paired with the strongest peak of
// each list that overlaps it, the pairs seen in both lists are ranked and
// fitted, and a peak missing from either list is irreproducible (IDR 1).
// Where no fit tells the reproducible pairs from the noise (independent
// ranks, or ranks that agree alike throughout), the model would pass every
// matched pair: then none passes, every peak has IDR 1, and `separated` says so.
#ifndef BRENVIK_CALL_IDR_PEAKS_H
#define BRENVIK_CALL_IDR_PEAKS_H

#include <cstdint>
#include <vector>

#include "idr.h"

struct RankedPeak {
    int contig = 0;              // index shared by the lists compared
    int64_t start = 0, stop = 0;  // inclusive
    double signal = 0;           // larger is stronger
};
// By contig, then position; the peaks of one list never overlap one another.
using PeakList = std::vector<RankedPeak>;

struct OracleIdr {
    std::vector<double> local, global;  // per oracle peak
    std::vector<double> a, b;           // per oracle peak: its partner's signal in each list, NaN without
    size_t matched = 0;                 // oracle peaks seen in both lists
    size_t passing = 0;                 // oracle peaks at global IDR <= the threshold
    bool separated = false;             // the fit told the components apart; else nothing passes
    IdrFit fit;                          // of the matched pairs (its per-pair vectors emptied)
};

OracleIdr oracleIdr(const PeakList& oracle, const PeakList& a, const PeakList& b, double threshold, int threads);

#endif
