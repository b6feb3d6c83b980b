// The readers' field scanner: the C library's conversions for the few
// directives the input formats use, over a block buffer.
#include "scan.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "brenvik.h"

namespace {

inline bool isSpace(int c) { return c == ' ' || (unsigned)(c - '\t') <= '\r' - '\t'; }
inline bool isDigit(int c) { return (unsigned)(c - '0') <= 9; }

} // namespace

LineScanner::LineScanner(FILE* in, size_t block)
    : in_(in), block_(block), buf_((unsigned char*)safe_malloc(block)), cur_(buf_), end_(buf_), before_(0), drained_(false)
{
}

LineScanner::~LineScanner() { free(buf_); }

bool LineScanner::fill()
{
    if (drained_) return false; // the end is final, as it is for the stream
    before_ += end_ - buf_;
    size_t got = fread(buf_, 1, block_, in_);
    cur_ = buf_;
    end_ = buf_ + got;
    drained_ = got == 0;
    return got > 0;
}

void LineScanner::skipLine()
{
    for (;;) {
        const void* newline = memchr(cur_, '\n', end_ - cur_);
        if (newline != NULL) {
            cur_ = (const unsigned char*)newline + 1;
            return;
        }
        cur_ = end_;
        if (!fill()) return;
    }
}

void LineScanner::skipSpace()
{
    for (;;) {
        while (cur_ < end_ && isSpace(*cur_)) cur_++;
        if (cur_ < end_ || !fill()) return;
    }
}

LineScanner::Outcome LineScanner::skipToken()
{
    skipSpace();
    if (cur_ == end_) return ENDED;
    for (;;) {
        while (cur_ < end_ && !isSpace(*cur_)) cur_++;
        if (cur_ < end_ || !fill()) return DONE;
    }
}

LineScanner::Outcome LineScanner::readToken(char* into, int width)
{
    skipSpace();
    if (cur_ == end_) return ENDED;
    int n = 0;
    for (;;) {
        while (n < width && cur_ < end_ && !isSpace(*cur_)) into[n++] = (char)*cur_++;
        if (n == width || cur_ < end_ || !fill()) break; // a full width leaves the next character unread
    }
    into[n] = '\0';
    return DONE;
}

LineScanner::Outcome LineScanner::readInt(int* value)
{
    skipSpace();
    int c = peek();
    if (c == EOF) return ENDED;
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        cur_++; // a sign stays consumed even when no digit follows
        c = peek();
    }
    if (!isDigit(c)) return MISMATCH;
    const unsigned long long LIMIT = 1ULL << 63; // magnitudes past it saturate, as strtol's do
    unsigned long long magnitude = 0;
    for (;;) {
        while (cur_ < end_ && isDigit(*cur_)) {
            unsigned digit = *cur_++ - '0';
            magnitude = magnitude <= LIMIT / 10 ? magnitude * 10 + digit : LIMIT + 1;
        }
        if (cur_ < end_ || !fill()) break;
    }
    long converted;
    if (negative)
        converted = magnitude >= LIMIT ? LONG_MIN : -(long)magnitude;
    else
        converted = magnitude >= LIMIT ? LONG_MAX : (long)magnitude;
    *value = (int)converted; // the low 32 bits, as an int conversion keeps
    return DONE;
}

LineScanner::Outcome LineScanner::readChar(char* into)
{
    skipSpace(); // the format's blank before %c
    int c = peek();
    if (c == EOF) return ENDED;
    *into = (char)c;
    cur_++;
    return DONE;
}

namespace {

// What fscanf returns when a directive stops the scan: the fields assigned,
// or EOF when the input ended before any was.
inline int stopped(int assigned, bool ended) { return ended && assigned == 0 ? EOF : assigned; }

} // namespace

int LineScanner::scanMapRecord(char* name, int* window, int* count)
{
    Outcome o;
    if ((o = readToken(name, 5)) != DONE) return stopped(0, o == ENDED);
    if ((o = readInt(window)) != DONE) return stopped(1, o == ENDED);
    if ((o = readInt(count)) != DONE) return stopped(2, o == ENDED);
    return 3;
}

int LineScanner::scanSignalRecord(int* pos, int* height)
{
    Outcome o;
    if ((o = skipToken()) != DONE) return stopped(0, o == ENDED);
    if ((o = readInt(pos)) != DONE) return stopped(0, o == ENDED);
    if ((o = readInt(height)) != DONE) return stopped(1, o == ENDED);
    return 2;
}

int LineScanner::scanAlignedRecord(char* sequence, int* pos, char* strand)
{
    Outcome o;
    if ((o = skipToken()) != DONE) return stopped(0, o == ENDED);
    if ((o = readToken(sequence, 98)) != DONE) return stopped(0, o == ENDED);
    for (int field = 3; field <= 7; field++)
        if ((o = skipToken()) != DONE) return stopped(1, o == ENDED);
    if ((o = readInt(pos)) != DONE) return stopped(1, o == ENDED);
    if ((o = readChar(strand)) != DONE) return stopped(2, o == ENDED);
    return 3;
}
