// --call-summits: a candidate with several maxima that the reads support
// gives one line per maximum, each with its own summit and the pileup and
// local background there; the region and its counts are shared.
#ifndef BRENVIK_CALL_SUMMIT_CALLS_H
#define BRENVIK_CALL_SUMMIT_CALLS_H

#include <vector>

#include "contig_reads.h"
#include "evidence.h"

// `e` once per supported maximum of its pileup, in position order; the
// maximum nearest its own summit keeps that summit.  The maxima are sought
// in the pileup of windows `scale` wide centred on each fragment's middle
// (`scale` = L: the fragments themselves); a summit's height is the pileup
// of the fragments there.  Without a control (`control` null) the
// background at a summit is the candidate's own.
std::vector<Evidence> summitCalls(const Evidence& e, const ContigReads& chip, const ContigReads* control,
                                  int64_t contig_length, int L, int scale);

#endif
