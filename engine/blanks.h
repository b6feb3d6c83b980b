// The blank finder of the engine's readers and the tools' alike: which of
// the next 16 or 64 bytes are blanks, as one bit mask, so a field is found
// with one scan instead of a branch per byte.  The vector instructions are
// chosen here, once, at compile time: each implementation is one small
// header, and the code that uses the masks is the same on every machine.
#ifndef BRENVIK_BLANKS_H
#define BRENVIK_BLANKS_H

#include <cstdint>

namespace blanks {

// The two classes of blanks the formats know.
enum class Blank {
    WHITE,      // the C library's white space, " \t\n\v\f\r": fscanf's field breaks
    FIELD_BREAK // tab, space and carriage return: what parts the fields of a line
};

template <Blank B> constexpr bool isBlank(unsigned char c);
template <> constexpr bool isBlank<Blank::WHITE>(unsigned char c)
{
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}
template <> constexpr bool isBlank<Blank::FIELD_BREAK>(unsigned char c) { return c == '\t' || c == ' ' || c == '\r'; }

} // namespace blanks

#if defined(__SSE2__)
#include "blanks_sse2.h"
namespace blanks { namespace impl = sse2; }
#else
#include "blanks_portable.h"
namespace blanks { namespace impl = portable; }
#endif

namespace blanks {

// Bit k set when p[k] is blank, k < 16; reads 16 bytes.
template <Blank B> inline unsigned blankBits16(const void* p)
{
    return impl::blankBits16<B>(static_cast<const unsigned char*>(p));
}

// Bit k set when p[k] is blank, k < 64; reads 64 bytes.
template <Blank B> inline uint64_t blankBits64(const void* p)
{
    const unsigned char* s = static_cast<const unsigned char*>(p);
    uint64_t bits = 0;
    for (int part = 0; part < 4; part++) bits |= uint64_t{impl::blankBits16<B>(s + 16 * part)} << (16 * part);
    return bits;
}

// Bit k set when p[k] is `c`, k < 16; reads 16 bytes.
inline unsigned byteBits16(const void* p, unsigned char c)
{
    return impl::byteBits16(static_cast<const unsigned char*>(p), c);
}

} // namespace blanks

#endif
