// The block scanner against the C library's fscanf with the readers' exact
// formats: same result, same fields, same characters consumed, on random and
// hostile inputs, with block ends falling anywhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "brenvik.h"
#include "fixtures.h"
#include "scan.h"

namespace {

// Every field a format can assign, preset to the same filler on both sides so
// that fields a scan leaves alone compare too.
struct Fields {
    // The preset -99 can't be mistaken for a scan's return value, which is EOF or a count from 0
    // to 3.
    int result;
    // The longest write is 98 characters and a terminating NUL, so the last byte must keep its
    // filler. All 100 bytes are compared, which shows a write past the width as well as a wrong
    // character.
    char text[100];
    int a;
    int b;
    char c;
    Fields() : result(-99), a(-77777), b(-88888), c('?') { memset(text, '#', sizeof text); }
};

// One record layout read in two ways. Both functions fill the same Fields, so their outcomes can
// be compared without knowing which layout it was.
struct Format {
    const char* name;
    int (*library)(FILE*, Fields&);
    int (*scanner)(LineScanner&, Fields&);
};

// Skipped `%*s` fields don't count in the result: a full signal record gives 2, the other two give
// 3. The blank before `%c` also passes line ends, so an aligned record may find its strand on the
// next line.
const Format FORMATS[] = {
    {"mappability", [](FILE* in, Fields& f) { return fscanf(in, "%5s%d%d", f.text, &f.a, &f.b); },
     [](LineScanner& in, Fields& f) { return in.scanMapRecord(f.text, &f.a, &f.b); }},
    {"signal", [](FILE* in, Fields& f) { return fscanf(in, "%*s%d%d", &f.a, &f.b); },
     [](LineScanner& in, Fields& f) { return in.scanSignalRecord(&f.a, &f.b); }},
    {"aligned", [](FILE* in, Fields& f) { return fscanf(in, "%*s%98s%*s%*s%*s%*s%*s%d %c", f.text, &f.a, &f.c); },
     [](LineScanner& in, Fields& f) { return in.scanAlignedRecord(f.text, &f.a, &f.c); }},
};

// Puts the result, every field and both stream positions into one string, so that comparing two
// traces compares everything, and a mismatch prints readably.
std::string describe(const Fields& f, long long afterScan, long long afterSkip)
{
    char line[400];
    snprintf(line, sizeof line, "result %d a %d b %d c %d consumed %lld then %lld text ", f.result, f.a, f.b, f.c,
             afterScan, afterSkip);
    std::string out = line;
    // Goes through the whole array instead of stopping at a NUL, since the text may contain one or
    // have no terminator at all. The unsigned type keeps high bytes positive: 0xa0 prints as \160.
    for (unsigned char ch : f.text) out += ch >= 32 && ch < 127 ? std::string(1, (char)ch) : "\\" + std::to_string(ch);
    return out;
}

// The readers' loop (peek, scan, skip the line) driven by the C library.
std::vector<std::string> libraryTrace(const Format& format, const std::string& input)
{
    std::vector<std::string> trace;
    FILE* in = streamOf(input);
    // Peeking before the scan decides whether there is another record. An input of a single
    // newline therefore still gets one scan, which returns EOF, while an empty input gets none.
    for (int ch; (ch = getc(in)) != EOF;) {
        ungetc(ch, in);
        Fields f;
        f.result = format.library(in, f);
        // Taken before the rest of the line is skipped. Otherwise a scan that stopped at the wrong
        // character of the right line would go unnoticed.
        long long afterScan = ftell(in);
        getNewline(in);
        trace.push_back(describe(f, afterScan, ftell(in)));
    }
    fclose(in);
    return trace;
}

// Mirrors libraryTrace step by step, so the two vectors match only if the number of scans is the
// same too.
std::vector<std::string> scannerTrace(const Format& format, const std::string& input, size_t block)
{
    std::vector<std::string> trace;
    FILE* in = streamOf(input);
    {
        // The inner scope ends the scanner's life before the stream it reads from is closed.
        LineScanner scanner(in, block);
        while (!scanner.atEnd()) {
            Fields f;
            f.result = format.scanner(scanner, f);
            // Stands against ftell in the library's trace, so it has to give the characters used
            // by the scans and skips, not how far the blocks have read ahead.
            long long afterScan = scanner.consumed();
            scanner.skipLine();
            trace.push_back(describe(f, afterScan, scanner.consumed()));
        }
    }
    fclose(in);
    return trace;
}

std::string escaped(const std::string& s)
{
    std::string out;
    for (unsigned char ch : s) out += ch >= 32 && ch < 127 ? std::string(1, (char)ch) : "\\" + std::to_string(ch);
    return out;
}

// Every input goes through all three formats, whichever it was written for, so each format also
// meets lines of the wrong shape.
void expectSameAsLibrary(const std::string& input)
{
    for (const Format& format : FORMATS) {
        std::vector<std::string> expected = libraryTrace(format, input);
        // Block size 1 puts a block end between any two characters, the small sizes move it around
        // within tokens, and 1 << 18 takes each of these inputs whole.
        for (size_t block : {(size_t)1, (size_t)2, (size_t)3, (size_t)7, (size_t)64, (size_t)1 << 18}) {
            std::vector<std::string> got = scannerTrace(format, input, block);
            ASSERT_EQ(got, expected) << format.name << " format, block " << block << ", input \"" << escaped(input)
                                     << "\"";
        }
    }
}

// Tokens chosen to sit on every edge of the conversions.
const char* const TOKENS[] = {
    "0", "7", "-", "+", "-0", "+12", "--3", "+-3", "-x", "007", "3.7", "1e5", "0x1A", "12abc", "F", "R", "f", "r",
    "FR", "chr1", "chrX", "chr10_random", "chr2.fa", "U0", "NM", "..", "2147483647", "2147483648", "-2147483648",
    "-2147483649", "4294967295", "4294967296", "4294967297", "-4294967296", "9223372036854775807",
    "9223372036854775808", "-9223372036854775808", "-9223372036854775809", "18446744073709551616",
    "99999999999999999999999999", "-99999999999999999999999999", "00000000000000000000000000042", "\xa0", "\x85",
    "\xff", "x\xa0y",
};
// The order matters: the first eight have no newline, and randomRecordLines draws from those alone
// to keep a record on one line. The last four end lines.
const char* const SEPARATORS[] = {" ", " ", "\t", "  ", " \t ", "\r", "\v", "\f", "\n", "\r\n", "\n\n", "\n \n"};

std::string randomToken(std::mt19937& rng)
{
    std::uniform_int_distribution<int> kind(0, 9);
    switch (kind(rng)) {
    case 0: { // a long token around the sequence width
        // Lengths 95 to 102 lie on both sides of the 98 characters the aligned format takes. From
        // 99 on, the remainder is read as the next field.
        std::uniform_int_distribution<int> length(95, 102);
        return std::string(length(rng), "ACGTN"[rng() % 5]);
    }
    case 1: { // a token with a NUL inside
        std::string t = "AC";
        // Added by itself because a string literal assigned as a C string would end at the NUL.
        t.push_back('\0');
        t += "GT";
        return t;
    }
    case 2: return std::to_string((int)rng());
    case 3: { // random bytes, white space included
        std::string t;
        // Zero to five bytes. An empty token leaves two separators side by side.
        for (int n = rng() % 6; n > 0; n--) t.push_back((char)(rng() % 256));
        return t;
    }
    default: return TOKENS[rng() % (sizeof TOKENS / sizeof *TOKENS)];
    }
}

std::string randomInput(std::mt19937& rng)
{
    std::string input;
    for (int tokens = rng() % 24; tokens > 0; tokens--) {
        input += randomToken(rng);
        input += SEPARATORS[rng() % (sizeof SEPARATORS / sizeof *SEPARATORS)];
    }
    if (rng() % 3 == 0 && !input.empty()) input.pop_back(); // often no final line end
    return input;
}

// A plausible line of each format with a random defect now and then.
std::string randomRecordLines(std::mt19937& rng)
{
    std::string input;
    for (int lines = 1 + rng() % 6; lines > 0; lines--) {
        std::vector<std::string> fields;
        switch (rng() % 3) {
        case 0: fields = {"chr" + std::to_string(rng() % 26), std::to_string(rng() % 12), std::to_string(rng() % 20000)};
            break;
        // The cast applies before the remainder, so the position runs from -99999 to 99999 and
        // negative numbers get tested; the last field runs from -1 to 7.
        case 1: fields = {"chr1", std::to_string((int)rng() % 100000), std::to_string((int)(rng() % 9) - 1)}; break;
        default:
            fields = {"R" + std::to_string(rng() % 1000), std::string(1 + rng() % 40, 'A'), "U0", "1", "0", "0",
                      "chr1.fa", std::to_string(rng() % 100000), rng() % 2 ? "F" : "R", "..", "26A"};
        }
        // Dropping a field shifts the later ones to the left, so a conversion may meet the wrong
        // kind of token or run on into the next line. Each record has at least three fields, so
        // one is left for the replacement below.
        if (rng() % 4 == 0) fields.erase(fields.begin() + rng() % fields.size());
        if (rng() % 5 == 0) fields[rng() % fields.size()] = randomToken(rng);
        for (size_t i = 0; i < fields.size(); i++)
            input += (i ? SEPARATORS[rng() % 8] : rng() % 4 ? "" : " ") + fields[i];
        input += rng() % 4 ? "\n" : "\r\n";
    }
    // There is always at least one line, so the string can't be empty here. A final CRLF is cut to
    // a bare carriage return.
    if (rng() % 3 == 0) input.pop_back();
    return input;
}

} // namespace

TEST(Scanner, HandPickedInputsMatchTheLibrary)
{
    const char* const inputs[] = {
        "", "\n", " ", "   \n\n  ", "chr1 3 5", "chr1 3 5\n", "chr1\t3\t5\r\n", "chr1 3\nchr1 4 5\n", "chr1 3 -\n",
        "chr1 3 +\n", "chr1 3 -x\n", "x 5 3.7\n", "x -", "x +", "x 5 -", "chr10_random 1 2\n", "chrX 2147483648 1",
        "x 9223372036854775808 -9223372036854775809", "a ACGT c d e f g 100 F", "a ACGT c d e f g 100\nF x\n",
        "a ACGT c d e f g 100", "a ACGT c d e f g 100 ", "a ACGT c d e f g x F", "a ACGT c d e", "\n\na A c d e f g 1 R",
        "x 1 2 \n", "x 1 2",
    };
    for (const char* input : inputs) expectSameAsLibrary(input);
    // The length is given because a string built from the bare literal would stop at the NUL
    // inside it; 22 counts that byte and the newline.
    expectSameAsLibrary(std::string("a AC\0GT c d e f g 5 R\n", 22));
    expectSameAsLibrary("r " + std::string(98, 'A') + " c d e f g 5 R\n");
    // One base too many: the 99th is taken as the third field, everything moves along by one, and
    // the number conversion meets "g". The result is 1, with only the text assigned.
    expectSameAsLibrary("r " + std::string(99, 'A') + " c d e f g 5 R\n");
    // A number of 300 digits overflows any integer type and is also longer than all but the
    // largest block.
    expectSameAsLibrary("x " + std::string(300, '7') + " 1\n");
}

TEST(Scanner, RandomAndHostileInputsMatchTheLibrary)
{
    std::mt19937 rng(20240611);
    for (int round = 0; round < 3000; round++) {
        expectSameAsLibrary(randomInput(rng));
        expectSameAsLibrary(randomRecordLines(rng));
        // A failed ASSERT in expectSameAsLibrary returns only from that function, so the loop has
        // to stop itself or it would go on through the remaining rounds.
        if (HasFatalFailure()) return;
    }
}
