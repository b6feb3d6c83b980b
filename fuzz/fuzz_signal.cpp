// The signal track scan on arbitrary bytes, unsorted and out-of-range
// positions included: it may count regions only in the chromosome's windows,
// and its region lists must keep their spare slot.
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setFuzzConfig();
    Window** wa = newWA();
    ActThresh* ata = newActThreshArray();
    FILE* in = streamOfBytes(data, size);
    getActCounts(in, wa[0], ata);
    fclose(in);

    for (int ti = 0; ti < N_THRESHES; ti++) {
        FUZZ_REQUIRE(ata[ti]->nps >= 0 && ata[ti]->nps < ata[ti]->size);
        for (int wi = 0; wi < W_PER_C; wi++) FUZZ_REQUIRE(getWCount(wa[0][wi], MIN_THRESH + ti) >= 0);
    }

    freeActThreshArray(ata);
    freeCounts(wa[0]);
    freeWA(wa);
    return 0;
}
