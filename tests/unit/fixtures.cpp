/*
 * Builds streams from text, reads them back, and fills the engine's global configuration with
 * small values. Those globals outlive a test, so its changes stay until setTestConfig runs again.
 */
#include "fixtures.h"

#include "configuration.h"

FILE* streamOf(const std::string& content)
{
    FILE* f = tmpfile();
    if (f == nullptr) return nullptr;
    fwrite(content.data(), 1, content.size(), f);
    rewind(f);
    return f;
}

std::string restOf(FILE* in)
{
    std::string rest;
    // An int keeps EOF distinct from the byte 0xFF.
    int ch;
    while ((ch = getc(in)) != EOF) rest.push_back((char)ch);
    return rest;
}

void deriveConfig() { deriveConfiguration(); }

void setTestConfig()
{
    static char empty[] = "";
    MIN_CNUM = 1;
    MAX_CNUM = 25;
    N_SIMS = 10;
    READ_LENGTH = 100;
    MAX_GAP = 10;
    MIN_FDR = 0.1;
    MAX_COUNT = 3;
    W_SIZE = 1000;
    W_PER_C = 10;
    BIN_SIZE = 500;
    BIN_SIZE_M = 100;
    EXTENDED_REGION_SIZE = 50;
    PVAL_THRESH = 0.05;
    MAX_REG_EXT = 50;
    ELAND_PREFIX = ELAND_SUFFIX = SGR_PREFIX = SGR_SUFFIX = empty;
    MAP_FILENAME = INPUT_PREFIX = INPUT_SUFFIX = OUTPUT = FINAL = empty;
    MIN_THRESH = 1;
    MAX_THRESH = 5;
    FILENAME_LENGTH = 256;
    START = 1;
    STOP = -1;
    // Must come last, because the dependent values are computed from those set above.
    deriveConfig();
}
