// The engine's candidates of every contig of one or more prepared runs,
// measured on the capped reads, with the genome-wide figures the scoring and
// the checks need.  Contigs run as independent jobs in worker processes, so
// the result does not depend on the number of workers; a job holds one
// contig's reads.
#ifndef BRENVIK_CALL_PAIR_EVIDENCE_H
#define BRENVIK_CALL_PAIR_EVIDENCE_H

#include <string>
#include <vector>

#include "assay.h"
#include "background.h"
#include "broad_domains.h"
#include "contig_scan.h"
#include "evidence.h"
#include "peak_shape.h"
#include "progress.h"
#include "run_contigs.h"

// The additive figures of a contig, and of a whole pair when summed.
struct PairFigures {
    int64_t chip_fragments = 0, control_fragments = 0, chip_capped_away = 0, control_capped_away = 0;
    double mappable_bases = 0;
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;  // ChIP and control counts in 10 kb bins
    int64_t slope_fallbacks = 0;
    int64_t blacklisted = 0;             // candidates dropped for overlapping the blacklist
    int64_t unmappable = 0;              // candidates without a mappable base: dropped
    int64_t cut_to_mappable = 0;         // candidates cut to their best mappable part
    int64_t contigs_without_chip = 0;    // nothing to call there

    void add(const PairFigures& other);
    double correlation() const;
};

// A strong sub-region of a broad domain.
struct DomainPart {
    int contig = 0;
    int start = 0, stop = 0;  // 0-based, inclusive
};

struct PairEvidence {
    std::vector<Evidence> candidates;  // contigs in genome order, positions ascending
    std::vector<Evidence> domains;     // with broad: the same for the domains
    std::vector<DomainPart> domain_parts;
    PairFigures figures;
    bool self_background = false;  // no control: the ChIP's flanks and density are the background
    std::vector<std::pair<double, double>> paired_lengths;  // ATAC's insertions in pairs (Background)
    bool strandless = false;  // pairs as their fragments (Background)

    Background background() const;
};

struct EvidenceSettings {
    int max_duplicates = 1;
    int threads = 1;  // worker processes
    bool call_summits = false;  // a line per supported maximum of a candidate
    int extent_divisor = FRAGMENT_EXTENT_DIVISOR;  // of the assay (assay.h)
    int summit_divisor = 1;  // --call-summits seeks maxima in windows this many times narrower (assay.h)
    ScanSettings scan;
    bool broad = false;  // also find broad domains
    DomainSettings domains;
};

// One PairEvidence per run; warnings (slopes replaced) go to `progress`.
std::vector<PairEvidence> collectEvidence(const std::vector<const RunContigs*>& runs, const EvidenceSettings& settings,
                                          Progress& progress);

#endif
