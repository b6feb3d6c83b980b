// The preparation tool's alignment reading on arbitrary bytes: htslib decides
// the format, the tool checks the order and drops what it must.  A bad input
// may only end with the tool's own error.
#include "alignments.h"
#include "failure.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fileOfBytes(data, size);
    try {
        if (!isAlignmentFile(path)) return 0;
        genomeFromHeader(path);
    } catch (const PrepError&) {
        // a header without contigs, or no header at all
    }
    try {
        readAlignments(path, fuzzGenome(), 0, nullptr, fuzzReadFiles());
    } catch (const PrepError&) {
        // the tool's own refusal of the input
    }
    return 0;
}
