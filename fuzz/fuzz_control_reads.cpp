// The control's aligned-read reader on arbitrary bytes: whatever it accepts
// ends up in one sorted list.
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setFuzzConfig();
    Starts starts = newStarts();
    FILE* in = streamOfBytes(data, size);
    getStarts(in, starts);
    fclose(in);
    for (int k = 1; k < starts->nps; k++) FUZZ_REQUIRE(starts->ps[k - 1] <= starts->ps[k]);
    freeStarts(starts);
    return 0;
}
