// The product statistic: each candidate's capped ChIP count against a
// Poisson background from the control's local depth (never below the
// genome-wide control density) scaled by the library-size ratio, and
// Benjamini-Hochberg q-values that count the whole scanned genome as tests,
// since the candidates are the tops of a genome-wide scan of the same reads.
#ifndef BRENVIK_CALL_SIGNIFICANCE_H
#define BRENVIK_CALL_SIGNIFICANCE_H

#include <cmath>
#include <cstdint>
#include <vector>

#include "background.h"
#include "count_tails.h"
#include "evidence.h"

// Counted units per independent event over `span` positions: given one
// insertion there, its fragment's other end lies there too with chance
// q = E[max(0, 1 - length / span)], so counts spread 1 + q times as much as
// events; 1 without pairs.  The tests take counts and expectations in events.
double dispersionOver(const Background& b, int64_t span);

struct Score {
    double lambda = 0;       // expected ChIP fragments
    double log10_p = 0;      // log10 of the one-sided p-value (0 for p = 1)
    double log10_q = 0;
    double enrichment = 0;   // at the summit, see foldEnrichment
    bool strand_rejected = false;  // one strand, piled up: never significant
};

// The ChIP fragments expected over `span` fragment-start positions whose local
// control is `local_control`: never below the genome-wide control density,
// scaled by the library-size ratio.
double expectedChip(double local_control, int64_t span, const Background& b);

// Added to both sides of the fold enrichment, so a few fragments over an
// empty control do not read as a huge enrichment.
constexpr double ENRICHMENT_PSEUDOCOUNT = 1;

// The fold enrichment at the summit: the fragments piled there against the
// ChIP fragments expected there from the local control, both on the depth of
// the smaller library and with ENRICHMENT_PSEUDOCOUNT added to each.
double foldEnrichment(int64_t summit_height, double summit_expected, double library_ratio);

Score scoreRegion(const Evidence& e, const Background& b);
// What a call must reach: q at most the FDR, or p at most a p-value cut-off.
struct Cutoff {
    bool on_p = false;
    double value = 0.05;

    bool passes(const Score& s) const { return (on_p ? s.log10_p : s.log10_q) <= std::log10(value); }
};

// Fills log10_q from log10_p: BH with `tests` tests, monotone in p, equal p
// equal q.  `peak_of` (empty: each score its own) names each score's peak:
// the lines of one peak (--call-summits) are one discovery, so a peak's
// many summits do not loosen the cut-off for the others.
void assignQValues(std::vector<Score>& scores, double tests, const std::vector<size_t>& peak_of = {});

#endif
