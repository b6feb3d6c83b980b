// The genome-wide background of a ChIP and its control, from the figures of
// every contig's job: what the scoring scales each candidate's local control
// by and counts its tests over.
#ifndef BRENVIK_CALL_BACKGROUND_H
#define BRENVIK_CALL_BACKGROUND_H

#include <utility>
#include <vector>

// Positions per test when the genome is counted as tests: about one fragment.
constexpr int BASES_PER_TEST = 200;

struct Background {
    double library_ratio = 1;    // capped ChIP fragments per capped control fragment
    double control_density = 0;  // capped control fragments per mappable base
    double tests = 1;            // the correction's number of tests
    // ATAC insertions come in pairs: the lengths of the fragments whose two
    // ends they are, with their shares (empty: counts are independent events).
    std::vector<std::pair<double, double>> paired_lengths;
    // Pairs counted as the fragments they are carry no strand: a pile is
    // then copies of one fragment, not a one-sided split.
    bool strandless = false;
};

#endif
