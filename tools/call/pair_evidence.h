// One pass over a prepared run's contigs: the engine's candidates of each,
// measured on the capped reads, with the genome-wide figures the scoring and
// the checks need.  One contig's reads are held at a time.
#ifndef BRENVIK_CALL_PAIR_EVIDENCE_H
#define BRENVIK_CALL_PAIR_EVIDENCE_H

#include <vector>

#include "contig_scan.h"
#include "evidence.h"
#include "progress.h"
#include "run_contigs.h"
#include "significance.h"

struct PairEvidence {
    std::vector<Evidence> candidates;  // contigs in genome order, positions ascending
    int64_t chip_fragments = 0, control_fragments = 0, chip_capped_away = 0, control_capped_away = 0;
    double mappable_bases = 0;
    double correlation = 0;  // of ChIP and control counts in 10 kb bins
    int slope_fallbacks = 0, threshold_fallbacks = 0, contigs_skipped = 0;

    Background background() const;
};

PairEvidence collectEvidence(const RunContigs& run, int max_duplicates, const ScanSettings& settings,
                             Progress& progress);

#endif
