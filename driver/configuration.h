// The configuration block's derived sizes, from the values set before them:
// one derivation for the entry points, the product pipeline, the tests and
// the benchmarks.
#ifndef BRENVIK_DRIVER_CONFIGURATION_H
#define BRENVIK_DRIVER_CONFIGURATION_H

#include "brenvik.h"

inline void deriveConfiguration()
{
    N_THRESHES = MAX_THRESH - MIN_THRESH + 1;
    N_CHRS = MAX_CNUM - MIN_CNUM + 1;
    N_BINS = (W_PER_C * W_SIZE) / (BIN_SIZE != 0 ? BIN_SIZE : 1);  // a BIN_SIZE of 0 is refused where it is read
}

#endif
