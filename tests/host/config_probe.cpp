// Test-only: lets an R test read the numeric configuration block back after a
// call.  Loaded after brenvik_core, it binds to the block by name like
// brenvik_main does.  (The text variables point into R's argument copies,
// which are gone once .C returns; tests see them at work through the files
// a run opens.)
#include "brenvik.h"

extern "C" BRENVIK_API void probeConfig(int* ints, double* reals)
{
    const int values[] = {MIN_CNUM, MAX_CNUM,    N_SIMS,     READ_LENGTH, MAX_GAP,    MAX_COUNT,
                          W_SIZE,   W_PER_C,     BIN_SIZE,   BIN_SIZE_M,  EXTENDED_REGION_SIZE,
                          MAX_REG_EXT, MIN_THRESH, MAX_THRESH, N_THRESHES, N_CHRS, N_BINS,
                          FILENAME_LENGTH, START, STOP};
    for (unsigned i = 0; i < sizeof values / sizeof values[0]; i++) ints[i] = values[i];
    reals[0] = MIN_FDR;
    reals[1] = PVAL_THRESH;
}
