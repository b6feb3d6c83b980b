// The process-wide configuration block.  The entry point overwrites every
// variable at the start of a call; everything else only reads them.
#include "brenvik.h"

int MIN_CNUM, MAX_CNUM, N_SIMS, READ_LENGTH, MAX_GAP;
double MIN_FDR;
int MAX_COUNT, W_SIZE, W_PER_C, BIN_SIZE, BIN_SIZE_M, EXTENDED_REGION_SIZE;
double PVAL_THRESH;
int MAX_REG_EXT;
char *ELAND_PREFIX, *ELAND_SUFFIX, *SGR_PREFIX, *SGR_SUFFIX, *MAP_FILENAME;
char *INPUT_PREFIX, *INPUT_SUFFIX, *OUTPUT, *FINAL;
int MIN_THRESH, MAX_THRESH, N_THRESHES, N_CHRS, N_BINS;
int FILENAME_LENGTH, START, STOP;
