// The readers' field scanner: the C library's conversions for the few
// directives the input formats use, over a block buffer.
#include "scan.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "blanks.h"
#include "brenvik.h"
#include "decimal.h"

namespace {

// Zeroed bytes after the end of what a block holds: the fast path's loads
// reach up to 64 bytes past a position before the end, and a zero byte is
// neither white space nor a digit.
const size_t PAD = 64;

using blanks::Blank;
inline bool isSpace(unsigned char c) { return blanks::isBlank<Blank::WHITE>(c); }
inline bool isDigit(int c) { return (unsigned)(c - '0') <= 9; }

} // namespace

LineScanner::LineScanner(FILE* in, size_t block)
    : in_(in), block_(block), buf_((unsigned char*)safe_malloc(block + PAD)), cur_(buf_), end_(buf_), before_(0),
      drained_(false)
{
    memset(buf_, 0, PAD);
}

LineScanner::~LineScanner() { free(buf_); }

bool LineScanner::fill()
{
    if (drained_) return false; // the end is final, as it is for the stream
    before_ += end_ - buf_;
    size_t got = fread(buf_, 1, block_, in_);
    cur_ = buf_;
    end_ = buf_ + got;
    memset(buf_ + got, 0, PAD);
    drained_ = got == 0;
    return got > 0;
}

void LineScanner::skipLine()
{
    if (cur_ < end_) { // the usual line end is a few characters away
        const unsigned bits = blanks::byteBits16(cur_, '\n');
        if (bits != 0 && cur_ + __builtin_ctz(bits) < end_) {
            cur_ += __builtin_ctz(bits) + 1;
            return;
        }
    }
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


// ---- The fast path ----
// A whole record scanned inside the block, without the refill checks.  It
// only completes a record whose every field ends before the block's end (so
// nothing past the block could change it) and converts cleanly; otherwise it
// gives up (NULL) and the path above scans the record again from its start,
// assigning the same fields on the way.
namespace {

// The first character at or after p that is (with `space`) or is not white
// space, when one lies before `end`.
inline const unsigned char* findClass(const unsigned char* p, const unsigned char* end, bool space)
{
    if (space && p + 4 < end && !isSpace(p[1]) && !isSpace(p[2]) && !isSpace(p[3])) { // a long token
        for (;; p += 16) {
            if (p >= end) return NULL;
            unsigned bits = blanks::blankBits16<Blank::WHITE>(p);
            if (bits != 0) {
                p += __builtin_ctz(bits);
                return p < end ? p : NULL;
            }
        }
    }
    while (p < end && isSpace(*p) != space) p++;
    return p < end ? p : NULL;
}

// The start of the token that follows `count` tokens from p, which stands on
// white space or on the first character of a token, when it lies within the
// next 64 characters and before `end`.  One mask, no search per token.
inline const unsigned char* skipTokens(const unsigned char* p, const unsigned char* end, int count)
{
    unsigned long long other = ~blanks::blankBits64<Blank::WHITE>(p);
    unsigned long long starts = other & ~(other << 1); // a character after white space, or p itself
    for (int k = 0; k < count; k++) starts &= starts - 1;
    if (starts == 0) return NULL;
    p += __builtin_ctzll(starts);
    return p < end ? p : NULL;
}

inline const unsigned char* skipToken(const unsigned char* p, const unsigned char* end)
{
    p = findClass(p, end, false);
    return p == NULL ? NULL : findClass(p, end, true);
}

// Copies a token of a few dozen characters, writing nothing past its end.
inline void copyToken(char* into, const unsigned char* from, size_t length)
{
    if (length >= 16) { // 16 at a time, the last 16 overlapping: no slow start for short lengths
        for (size_t k = 0; k + 16 < length; k += 16) memcpy(into + k, from + k, 16);
        memcpy(into + length - 16, from + length - 16, 16);
        return;
    }
    for (size_t k = 0; k < length; k++) into[k] = (char)from[k];
}

inline const unsigned char* readToken(const unsigned char* p, const unsigned char* end, char* into, int width)
{
    const unsigned char* start = findClass(p, end, false);
    if (start == NULL) return NULL;
    p = findClass(start, end, true);
    if (p == NULL || p - start > width) return NULL;
    copyToken(into, start, p - start);
    into[p - start] = '\0';
    return p;
}

// Up to 18 digits, which need no saturation.
inline const unsigned char* readInt(const unsigned char* p, const unsigned char* end, int* value)
{
    p = findClass(p, end, false);
    if (p == NULL) return NULL;
    bool negative = *p == '-';
    if (negative || *p == '+') p++;
    const unsigned most = end - p > 18 ? 18 : (unsigned)(end - p); // reads into the zeroed bytes after the block's end at most
    uint64_t magnitude;
    const unsigned n = decimal::leadingDigits(p, most, &magnitude);
    if (n == 0) return NULL;
    p += n;
    if (p >= end || isDigit(*p)) return NULL;
    *value = (int)(negative ? -(long long)magnitude : (long long)magnitude);
    return p;
}

inline const unsigned char* readChar(const unsigned char* p, const unsigned char* end, char* into)
{
    p = findClass(p, end, false);
    if (p == NULL) return NULL;
    *into = (char)*p;
    return p + 1;
}

// What fscanf returns when a directive stops the scan: the fields assigned,
// or EOF when the input ended before any was.
inline int stopped(int assigned, bool ended) { return ended && assigned == 0 ? EOF : assigned; }

} // namespace

int LineScanner::scanMapRecord(char* name, int* window, int* count)
{
    const unsigned char* p = ::readToken(cur_, end_, name, 5);
    if (p != NULL && (p = ::readInt(p, end_, window)) != NULL && (p = ::readInt(p, end_, count)) != NULL) {
        cur_ = p;
        return 3;
    }
    Outcome o;
    if ((o = readToken(name, 5)) != DONE) return stopped(0, o == ENDED);
    if ((o = readInt(window)) != DONE) return stopped(1, o == ENDED);
    if ((o = readInt(count)) != DONE) return stopped(2, o == ENDED);
    return 3;
}

int LineScanner::scanSignalRecord(int* pos, int* height)
{
    const unsigned char* p = ::skipToken(cur_, end_);
    if (p != NULL && (p = ::readInt(p, end_, pos)) != NULL && (p = ::readInt(p, end_, height)) != NULL) {
        cur_ = p;
        return 2;
    }
    Outcome o;
    if ((o = skipToken()) != DONE) return stopped(0, o == ENDED);
    if ((o = readInt(pos)) != DONE) return stopped(0, o == ENDED);
    if ((o = readInt(height)) != DONE) return stopped(1, o == ENDED);
    return 2;
}

int LineScanner::scanAlignedRecord(char* sequence, int* pos, char* strand)
{
    const unsigned char* p = ::skipToken(cur_, end_);
    if (p != NULL) p = ::readToken(p, end_, sequence, 98);
    if (p != NULL) p = skipTokens(p, end_, 5);
    if (p != NULL && (p = ::readInt(p, end_, pos)) != NULL && (p = ::readChar(p, end_, strand)) != NULL) {
        cur_ = p;
        return 3;
    }
    Outcome o;
    if ((o = skipToken()) != DONE) return stopped(0, o == ENDED);
    if ((o = readToken(sequence, 98)) != DONE) return stopped(0, o == ENDED);
    for (int field = 3; field <= 7; field++)
        if ((o = skipToken()) != DONE) return stopped(1, o == ENDED);
    if ((o = readInt(pos)) != DONE) return stopped(1, o == ENDED);
    if ((o = readChar(strand)) != DONE) return stopped(2, o == ENDED);
    return 3;
}
