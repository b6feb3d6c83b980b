// Tail chances of counts, in log10: how rare a count of reads, or a split of
// them between the strands, is by chance.  The scoring and the peak shape's
// test of a maximum both ask them.
#ifndef BRENVIK_CALL_COUNT_TAILS_H
#define BRENVIK_CALL_COUNT_TAILS_H

#include <cstdint>

// log10 P(X >= k) for X Poisson with mean lambda.
double log10PoissonUpper(int64_t k, double lambda);
// log10 of the two-sided chance of a strand split at least as uneven as
// (forward, reverse) among equally likely strands.
double log10StrandImbalance(int64_t forward, int64_t reverse);

#endif
