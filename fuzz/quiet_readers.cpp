// Set-up of the engine's reader targets: the readers' skipped-line messages
// go to standard output, which is silenced once per process.
#include "fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceStandardOutput();
    return 0;
}
