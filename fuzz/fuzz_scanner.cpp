// The readers' block scanner against the C library's own fscanf on the same
// bytes, for all three record formats: the same return value, the same
// fields and the same characters consumed, record after record and across
// the line skips.  The first input byte picks a tiny block size, so that
// block ends fall inside every kind of token.
#include <cstring>
#include <initializer_list>

#include "fuzz_input.h"
#include "scan.h"

namespace {

enum Format { MAPPABILITY, SIGNAL, ALIGNED };

void skipLine(FILE* in)
{
    int c;
    do c = getc(in);
    while (c != EOF && c != '\n');
}

void compareRecord(Format format, LineScanner& scanner, FILE* reference)
{
    char text[2][100];
    int first[2] = {-7, -7}, second[2] = {-7, -7};
    char strand[2] = {'?', '?'};
    memset(text, 'x', sizeof text);
    int got, want;
    switch (format) {
    case MAPPABILITY:
        got = scanner.scanMapRecord(text[0], &first[0], &second[0]);
        want = fscanf(reference, "%5s%d%d", text[1], &first[1], &second[1]);
        FUZZ_REQUIRE(got == want);
        if (want >= 1) FUZZ_REQUIRE(strcmp(text[0], text[1]) == 0);
        if (want >= 2) FUZZ_REQUIRE(first[0] == first[1]);
        if (want >= 3) FUZZ_REQUIRE(second[0] == second[1]);
        break;
    case SIGNAL:
        got = scanner.scanSignalRecord(&first[0], &second[0]);
        want = fscanf(reference, "%*s%d%d", &first[1], &second[1]);
        FUZZ_REQUIRE(got == want);
        if (want >= 1) FUZZ_REQUIRE(first[0] == first[1]);
        if (want >= 2) FUZZ_REQUIRE(second[0] == second[1]);
        break;
    case ALIGNED:
        got = scanner.scanAlignedRecord(text[0], &first[0], &strand[0]);
        want = fscanf(reference, "%*s%98s%*s%*s%*s%*s%*s%d %c", text[1], &first[1], &strand[1]);
        FUZZ_REQUIRE(got == want);
        if (want >= 1) FUZZ_REQUIRE(strcmp(text[0], text[1]) == 0);
        if (want >= 2) FUZZ_REQUIRE(first[0] == first[1]);
        if (want >= 3) FUZZ_REQUIRE(strand[0] == strand[1]);
        break;
    }
    FUZZ_REQUIRE(scanner.consumed() == ftell(reference));
}

void compareFormat(Format format, size_t block, const uint8_t* data, size_t size)
{
    FILE* reference = streamOfBytes(data, size);
    FILE* scanned = streamOfBytes(data, size);
    {
        LineScanner scanner(scanned, block);
        for (;;) {
            int c = getc(reference);
            bool ended = c == EOF;
            if (!ended) ungetc(c, reference);
            FUZZ_REQUIRE(scanner.atEnd() == ended);
            if (ended) break;
            compareRecord(format, scanner, reference);
            scanner.skipLine();
            skipLine(reference);
            FUZZ_REQUIRE(scanner.consumed() == ftell(reference));
        }
    }
    fclose(scanned);
    fclose(reference);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    size_t block = 1 + data[0] % 16;
    for (Format format : {MAPPABILITY, SIGNAL, ALIGNED}) compareFormat(format, block, data + 1, size - 1);
    return 0;
}
