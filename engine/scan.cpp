// The readers' field scanner: the C library's conversions for the few
// directives the input formats use, over a block buffer.
#include "scan.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "brenvik.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Zeroed bytes after the end of what a block holds: the fast path's loads
// reach up to 64 bytes past a position before the end, and a zero byte is
// neither white space nor a digit.
const size_t PAD = 64;

inline bool isSpace(int c) { return c == ' ' || (unsigned)(c - '\t') <= '\r' - '\t'; }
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
#if defined(__SSE2__)
    if (cur_ < end_) { // the usual line end is a few characters away
        __m128i bytes = _mm_loadu_si128((const __m128i*)cur_);
        unsigned bits = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
        if (bits != 0 && cur_ + __builtin_ctz(bits) < end_) {
            cur_ += __builtin_ctz(bits) + 1;
            return;
        }
    }
#endif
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

#if defined(__SSE2__)
// Bit k set when p[k] is white space, k < 16.
inline unsigned spaceBits16(const unsigned char* p)
{
    __m128i bytes = _mm_loadu_si128((const __m128i*)p);
    __m128i blank = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
    __m128i control = _mm_sub_epi8(bytes, _mm_set1_epi8('\t')); // \t..\r become 0..4
    control = _mm_cmpeq_epi8(_mm_min_epu8(control, _mm_set1_epi8('\r' - '\t')), control);
    return (unsigned)_mm_movemask_epi8(_mm_or_si128(blank, control));
}
#endif

// Bit k set when p[k] is white space, k < 64.
inline unsigned long long spaceBits64(const unsigned char* p)
{
    unsigned long long bits = 0;
#if defined(__SSE2__)
    for (int part = 0; part < 4; part++) bits |= (unsigned long long)spaceBits16(p + 16 * part) << (16 * part);
#else
    for (int k = 0; k < 64; k++) bits |= (unsigned long long)isSpace(p[k]) << k;
#endif
    return bits;
}

// The first character at or after p that is (with `space`) or is not white
// space, when one lies before `end`.
inline const unsigned char* findClass(const unsigned char* p, const unsigned char* end, bool space)
{
#if defined(__SSE2__)
    if (space && p + 4 < end && !isSpace(p[1]) && !isSpace(p[2]) && !isSpace(p[3])) { // a long token
        for (;; p += 16) {
            if (p >= end) return NULL;
            unsigned bits = spaceBits16(p);
            if (bits != 0) {
                p += __builtin_ctz(bits);
                return p < end ? p : NULL;
            }
        }
    }
#endif
    while (p < end && isSpace(*p) != space) p++;
    return p < end ? p : NULL;
}

// The start of the token that follows `count` tokens from p, which stands on
// white space or on the first character of a token, when it lies within the
// next 64 characters and before `end`.  One mask, no search per token.
inline const unsigned char* skipTokens(const unsigned char* p, const unsigned char* end, int count)
{
    unsigned long long other = ~spaceBits64(p);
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
#if defined(__SSE2__)
    if (length >= 16) { // 16 at a time, the last 16 overlapping: no slow start for short lengths
        for (size_t k = 0; k + 16 < length; k += 16)
            _mm_storeu_si128((__m128i*)(into + k), _mm_loadu_si128((const __m128i*)(from + k)));
        _mm_storeu_si128((__m128i*)(into + length - 16), _mm_loadu_si128((const __m128i*)(from + length - 16)));
        return;
    }
#endif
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

// How many of the 8 characters at p are leading decimal digits, with their
// value: all 8 at once, without a branch per digit.
inline int leadingDigits(const unsigned char* p, unsigned long long* value)
{
    const unsigned long long ONES = 0x0101010101010101ULL;
    unsigned long long x;
    memcpy(&x, p, 8); // p[0] in the lowest byte
    unsigned long long d = x - '0' * ONES;
    // A byte's top bit set when it is no digit; a borrow or carry only ever
    // spoils the bytes after the first such byte, which are not used.
    unsigned long long other = (d | (d + (128 - 10) * ONES)) & (0x80 * ONES);
    int n = other == 0 ? 8 : __builtin_ctzll(other) >> 3;
    if (n == 0) return 0;
    d <<= 8 * (8 - n); // the digits to the top bytes, zeros (leading noughts) below
    d = (d & 0x0F0F0F0F0F0F0F0FULL) * (10 * 256 + 1) >> 8;
    d = (d & 0x00FF00FF00FF00FFULL) * (100 * 65536 + 1) >> 16;
    *value = (d & 0x0000FFFF0000FFFFULL) * (10000 * 4294967296ULL + 1) >> 32;
    return n;
}

// Up to 18 digits, which need no saturation.
inline const unsigned char* readInt(const unsigned char* p, const unsigned char* end, int* value)
{
    p = findClass(p, end, false);
    if (p == NULL) return NULL;
    bool negative = *p == '-';
    if (negative || *p == '+') p++;
    const unsigned char* digits = p;
    unsigned long long head;
    int n = leadingDigits(p, &head); // reads into the zeroed bytes after the block's end at most
    if (n == 0) return NULL;
    long long magnitude = (long long)head;
    p += n;
    const unsigned char* last = end - digits > 18 ? digits + 18 : end;
    if (n == 8)
        while (p < last && isDigit(*p)) magnitude = magnitude * 10 + (*p++ - '0');
    if (p >= end || isDigit(*p)) return NULL;
    *value = (int)(negative ? -magnitude : magnitude);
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
