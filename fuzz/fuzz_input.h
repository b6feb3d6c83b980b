// What the engine's reader targets share: a small, sane configuration block
// (nothing in it may make a reader call fatal), the input bytes as a stream,
// and a check that aborts, so libFuzzer records a broken invariant as a crash.
#ifndef BRENVIK_FUZZ_INPUT_H
#define BRENVIK_FUZZ_INPUT_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "brenvik.h"

#define FUZZ_REQUIRE(condition)                                              \
    do {                                                                     \
        if (!(condition)) {                                                  \
            fprintf(stderr, "fuzz invariant failed: %s\n", #condition);      \
            abort();                                                         \
        }                                                                    \
    } while (0)

// Five windows of 100 bases on each of chromosomes 1 to 25, thresholds 1 to 4.
inline void setFuzzConfig()
{
    static char empty[] = "";
    MIN_CNUM = 1;
    MAX_CNUM = 25;
    N_SIMS = 2;
    READ_LENGTH = 200;
    MAX_GAP = 10;
    MIN_FDR = 0.1;
    MAX_COUNT = 3;
    W_SIZE = 100;
    W_PER_C = 5;
    BIN_SIZE = 50;
    BIN_SIZE_M = 50;
    EXTENDED_REGION_SIZE = 20;
    PVAL_THRESH = 0.05;
    MAX_REG_EXT = 50;
    ELAND_PREFIX = ELAND_SUFFIX = SGR_PREFIX = SGR_SUFFIX = MAP_FILENAME = empty;
    INPUT_PREFIX = INPUT_SUFFIX = OUTPUT = FINAL = empty;
    MIN_THRESH = 1;
    MAX_THRESH = 4;
    N_THRESHES = MAX_THRESH - MIN_THRESH + 1;
    N_CHRS = MAX_CNUM - MIN_CNUM + 1;
    N_BINS = W_PER_C * W_SIZE / BIN_SIZE;
    FILENAME_LENGTH = 256;
    START = 1;
    STOP = -1;
}

// The readers' skipped-line messages go to standard output; at a few
// thousand inputs a second they would drown libFuzzer's own report.
inline void silenceStandardOutput()
{
    if (freopen("/dev/null", "w", stdout) == NULL) abort();
}

// A read-only stream over exactly `size` bytes, NULs included.
inline FILE* streamOfBytes(const uint8_t* data, size_t size)
{
    static char nothing[1];
    FILE* in = fmemopen(size > 0 ? (void*)data : nothing, size, "r");
    if (in == NULL) abort();
    return in;
}

#endif
