#include "fields.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bit i set where byte i of the 64 at p is a tab, space or carriage return.
uint64_t blanks64(const char* p)
{
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t'), space = _mm_set1_epi8(' '), cr = _mm_set1_epi8('\r');
    uint64_t mask = 0;
    for (int k = 0; k < 4; k++) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, space)),
                                     _mm_cmpeq_epi8(v, cr));
        mask |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(blank))} << (16 * k);
    }
    return mask;
#else
    uint64_t mask = 0;
    for (int i = 0; i < 64; i++) mask |= uint64_t{p[i] == '\t' || p[i] == ' ' || p[i] == '\r'} << i;
    return mask;
#endif
}

// The 8 bytes at p with the first one lowest, whatever the machine's order.
uint64_t word(const char* p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    return w;
}

constexpr uint64_t ZEROS = 0x3030303030303030;  // eight '0'

// The value of the first n (1 to 8) bytes of w as decimal digits, or -1 when
// one of them is not a digit.
int64_t digits8(uint64_t w, unsigned n)
{
    unsigned lead = 8 * (8 - n);  // the number moved to the top, '0's below it
    w = (w << lead) | (ZEROS & ((uint64_t{1} << lead) - 1));
    constexpr uint64_t HIGH = 0xF0F0F0F0F0F0F0F0;
    if ((w & HIGH) != ZEROS || ((w + 0x0606060606060606) & HIGH) != ZEROS) return -1;
    w -= ZEROS;
    w = w * 10 + (w >> 8);  // pairs of digits
    w = ((w & 0x000000FF000000FF) * (100 + (1000000ULL << 32)) +
         ((w >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32))) >> 32;
    return static_cast<int64_t>(w);
}

}  // namespace

size_t splitFields(const char* line, size_t size, Field* fields, size_t most)
{
    if (most == 0) return 0;
    size_t found = 0, begin = 0;
    uint64_t carry = 0;  // 1 when the last 64 bytes ended inside a field
    for (size_t base = 0; base < size; base += 64) {
        uint64_t filled = ~blanks64(line + base);
        if (size - base < 64) filled &= ~(~uint64_t{0} << (size - base));  // past the end
        uint64_t before = (filled << 1) | carry;  // bit i: byte i - 1 is in a field
        uint64_t starts = filled & ~before, ends = ~filled & before;
        carry = filled >> 63;
        // Starts and ends alternate; an end before the first start closes
        // the field begun in earlier bytes.
        if (ends != 0 && (starts == 0 || __builtin_ctzll(ends) < __builtin_ctzll(starts))) {
            fields[found++] = Field{line + begin, base + __builtin_ctzll(ends) - begin};
            if (found == most) return found;
            ends &= ends - 1;
        }
        for (; starts != 0; starts &= starts - 1) {
            begin = base + __builtin_ctzll(starts);
            if (ends == 0) break;  // runs on past these bytes
            fields[found++] = Field{line + begin, base + __builtin_ctzll(ends) - begin};
            if (found == most) return found;
            ends &= ends - 1;
        }
    }
    if (carry != 0) fields[found++] = Field{line + begin, size - begin};
    return found;
}

bool parseDigits(const Field& field, int64_t& value)
{
    const size_t n = field.size;
    if (n >= 1 && n <= 8) {
        value = digits8(word(field.data), static_cast<unsigned>(n));
        return value >= 0;
    }
    if (n >= 9 && n <= 16) {
        static const int64_t POW10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        int64_t high = digits8(word(field.data), 8), low = digits8(word(field.data + 8), static_cast<unsigned>(n - 8));
        value = high * POW10[n - 8] + low;
        return high >= 0 && low >= 0;
    }
    if (n < 17 || n > 18) return false;
    value = 0;
    for (size_t i = 0; i < n; i++) {
        char c = field.data[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}
