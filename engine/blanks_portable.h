// The blank masks one byte at a time, for machines without the vector
// instructions blanks_sse2.h uses.  Included after blanks.h.
#ifndef BRENVIK_BLANKS_PORTABLE_H
#define BRENVIK_BLANKS_PORTABLE_H

namespace blanks {
namespace portable {

template <Blank B> inline unsigned blankBits16(const unsigned char* p)
{
    unsigned bits = 0;
    for (int k = 0; k < 16; k++) bits |= unsigned{isBlank<B>(p[k])} << k;
    return bits;
}

inline unsigned byteBits16(const unsigned char* p, unsigned char c)
{
    unsigned bits = 0;
    for (int k = 0; k < 16; k++) bits |= unsigned{p[k] == c} << k;
    return bits;
}

} // namespace portable
} // namespace blanks

#endif
