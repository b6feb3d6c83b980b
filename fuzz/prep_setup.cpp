// Set-up of the preparation tool's targets: htslib's own warnings silenced and
// the read set opened once per process.
#include "fuzz_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    quietHtslib();
    fuzzReadFiles();
    return 0;
}
