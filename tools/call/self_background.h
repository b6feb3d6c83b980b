// Without a control the ChIP is its own background: the density of its
// fragments in the flanks of a candidate (the candidate itself left out, so a
// peak does not raise its own background), never below the genome-wide
// density.  This cannot see what a control corrects: copy-number gains and
// open-chromatin bias shared by the whole neighbourhood.
#ifndef BRENVIK_CALL_SELF_BACKGROUND_H
#define BRENVIK_CALL_SELF_BACKGROUND_H

#include <cstdint>

#include "contig_reads.h"
#include "evidence.h"

// Half-widths of the flanks on each side of a candidate; the densest of them
// is its local background.  Wide enough that a site's own shoulders weigh
// little, narrow enough to follow a neighbourhood's depth.
extern const int SELF_FLANKS[2];

// The ChIP fragment starts per position in [first - w, last + w] less
// [first, last] (cut at the contig's ends), the densest over SELF_FLANKS,
// times `length`.
double flankBackground(const ContigReads& chip, int64_t first, int64_t last, int64_t contig_length, int L,
                       int64_t length);

// Replaces the control figures of `e` (measured on the ChIP's fragments) by
// its flanks' background over the region's span and over one fragment length.
void useFlanksAsControl(Evidence& e, const ContigReads& chip, int64_t contig_length, int L);

#endif
