// The mappability reader on arbitrary bytes: every record it stores must land
// inside the window array, whatever the names, indices and counts.
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setFuzzConfig();
    Window** wa = newWA();
    FILE* in = streamOfBytes(data, size);
    getMapFracts(in, wa);
    fclose(in);
    freeWA(wa);
    return 0;
}
