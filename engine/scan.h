// Buffered scanning of the three input formats.  Each scan…Record call
// consumes exactly the characters that fscanf consumes with the reader's
// format, assigns the same fields in the same order, and returns what fscanf
// returns (the number of fields assigned, or EOF when the input ends before
// the first one), but works on a large block of the stream at a time instead
// of one locked character at a time.
//
// Conversions follow the C library on this platform: white space is the six
// characters " \t\n\v\f\r" (bytes from 128 up are never white space in the C
// and UTF-8 locales); %d takes an optional sign and decimal digits, converts
// them as strtol does (saturating at the 64-bit range) and keeps the low 32
// bits; a sign with no digit after it is consumed and fails the conversion.
#ifndef BRENVIK_SCAN_H
#define BRENVIK_SCAN_H

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "beside.h"
#include "brenvik.h"

class LineScanner {
public:
    // `block`: bytes read from the stream at a time (small values let tests put
    // block ends inside every kind of token).
    explicit LineScanner(FILE* in, size_t block = 1 << 18);
    ~LineScanner();
    LineScanner(const LineScanner&) = delete;
    LineScanner& operator=(const LineScanner&) = delete;

    // The readers' peek: true when no character is left.
    bool atEnd() { return cur_ == end_ && !fill(); }

    // As getNewline: consumes through the next newline, or to the end.
    void skipLine();

    // "%5s%d%d": name (room for 6), window index, mappable count.
    int scanMapRecord(char* name, int* window, int* count);
    // "%*s%d%d": position, height.
    int scanSignalRecord(int* pos, int* height);
    // "%*s%98s%*s%*s%*s%*s%*s%d %c": sequence (room for 99), position, strand.
    int scanAlignedRecord(char* sequence, int* pos, char* strand);

    // Characters consumed from the stream since the scanner was made.
    long long consumed() const { return before_ + (cur_ - buf_); }

private:
    enum Outcome { DONE, MISMATCH, ENDED };

    bool fill();
    int peek() { return cur_ < end_ || fill() ? *cur_ : EOF; }
    void skipSpace();
    Outcome skipToken();
    Outcome readToken(char* into, int width);
    Outcome readInt(int* value);
    Outcome readChar(char* into);

    FILE* in_;
    size_t block_;
    unsigned char* buf_;
    const unsigned char* cur_;
    const unsigned char* end_;
    long long before_; // stream characters held before buf_[0]
    bool drained_;     // the stream has reported its end
};

// The first base of a read's fragment of `length` bases: a forward read's own
// start; a reverse read's fragment ends at the read's last base.
inline int fragmentStart(char strand, int pos, const char* sequence, int length)
{
    return strand == 'F' ? pos : pos + (int)strlen(sequence) - length;
}

// The aligned-read readers' loop over `in` to its end: each accepted read's
// fragment start (READ_LENGTH bases) goes to store(start); a line that holds
// no forward or reverse read is skipped with `error` on standard output.
template <class Store>
void forEachReadStart(FILE* in, const char* error, Store store)
{
    LineScanner scanner(in);
    char sequence[99];
    int pos;
    char strand;
    while (!scanner.atEnd()) {
        if (scanner.scanAlignedRecord(sequence, &pos, &strand) < 3 || (strand != 'F' && strand != 'R')) {
            scanner.skipLine();
            beside::notice(error);
            continue;
        }
        store(fragmentStart(strand, pos, sequence, READ_LENGTH));
        scanner.skipLine();
    }
}

#endif
