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
