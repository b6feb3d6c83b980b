// The preparation tool's BED reader on arbitrary bytes (plain or gzipped),
// with and without the strand column required.  A malformed line may only end
// the reading with the tool's own error; every record it gives must be a
// well-formed read, and the read set must take it.
#include "bed.h"
#include "failure.h"
#include "fuzz_file.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fileOfBytes(data, size);
    for (bool need_strand : {true, false}) {
        try {
            BedReader in(path, fuzzGenome());
            BedRecord r;
            while (in.next(r, need_strand)) {
                FUZZ_REQUIRE(r.contig >= -1 && r.contig < static_cast<int>(fuzzGenome().size()));
                FUZZ_REQUIRE(r.start >= 0 && r.end > r.start);
                FUZZ_REQUIRE(need_strand || !r.reverse);
                if (r.contig >= 0) fuzzReadFiles().add(r.contig, r.start, r.end - r.start, r.reverse);
            }
        } catch (const PrepError&) {
            // the tool's own refusal of the input
        }
    }
    return 0;
}
