// The blank masks in SSE2 instructions, which every x86-64 processor has.
// Included after blanks.h.
#ifndef BRENVIK_BLANKS_SSE2_H
#define BRENVIK_BLANKS_SSE2_H

#include <emmintrin.h>

namespace blanks {
namespace sse2 {

// Compares 16 bytes at once, turning matching lanes into 0xFF, then gathers the lanes' top bits so
// that bit k answers for p[k]. The load accepts any alignment, but all 16 bytes must be readable.
inline __m128i load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
// Only the low 16 bits can be set, so blankBits64 can shift and OR four masks without overlap.
inline unsigned maskOf(__m128i lanes) { return static_cast<unsigned>(_mm_movemask_epi8(lanes)); }

template <Blank B> unsigned blankBits16(const unsigned char* p);

template <> inline unsigned blankBits16<Blank::WHITE>(const unsigned char* p)
{
    const __m128i bytes = load(p);
    const __m128i space = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
    __m128i control = _mm_sub_epi8(bytes, _mm_set1_epi8('\t')); // \t..\r become 0..4
    // SSE2 has no unsigned byte "<=", so min(x, 4) == x tests it: a space gives 23, whose minimum
    // is 4, and byte 8 wraps to 255; neither matches.
    control = _mm_cmpeq_epi8(_mm_min_epu8(control, _mm_set1_epi8('\r' - '\t')), control);
    return maskOf(_mm_or_si128(space, control));
}

template <> inline unsigned blankBits16<Blank::FIELD_BREAK>(const unsigned char* p)
{
    const __m128i bytes = load(p);
    return maskOf(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')),
                                            _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))),
                               _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
}

inline unsigned byteBits16(const unsigned char* p, unsigned char c)
{
    // Equality ignores sign, so bytes from 0x80 up match correctly after the cast.
    return maskOf(_mm_cmpeq_epi8(load(p), _mm_set1_epi8(static_cast<char>(c))));
}

} // namespace sse2
} // namespace blanks

#endif
