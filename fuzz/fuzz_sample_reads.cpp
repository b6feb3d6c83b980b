// The sample's aligned-read reader on arbitrary bytes.  Whatever it accepts,
// the window counts must add up to the list, which must be sorted and hold
// only starts of the windowed part of the chromosome.
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setFuzzConfig();
    Window** wa = newWA();
    Starts starts = newStarts();
    FILE* in = streamOfBytes(data, size);
    getNreadsStarts(in, wa[0], starts);
    fclose(in);

    long long counted = 0;
    for (int wi = 0; wi < W_PER_C; wi++) counted += getWNReads(wa[0][wi]);
    FUZZ_REQUIRE(counted == starts->nps);
    for (int k = 0; k < starts->nps; k++) {
        FUZZ_REQUIRE(starts->ps[k] > -W_SIZE && starts->ps[k] < W_PER_C * W_SIZE);
        FUZZ_REQUIRE(k == 0 || starts->ps[k - 1] <= starts->ps[k]);
    }

    freeStarts(starts);
    freeWA(wa);
    return 0;
}
