// Decimal digits read eight at a time, for the engine's readers and the
// tools' alike: a loop with a branch on every byte took most of the time
// spent on a read's record.
#ifndef BRENVIK_DECIMAL_H
#define BRENVIK_DECIMAL_H

#include <cstdint>
#include <cstring>

namespace decimal {

// How many of the first `most` (0 to 8) bytes at p are leading decimal
// digits, with their value; reads the 8 bytes at p whatever `most` is.
inline unsigned leadingDigits8(const void* p, unsigned most, uint64_t* value)
{
    const uint64_t ONES = 0x0101010101010101ULL, TOPS = 0x80 * ONES;
    uint64_t x;
    std::memcpy(&x, p, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    x = __builtin_bswap64(x); // p[0] in the lowest byte
#endif
    uint64_t d = x - '0' * ONES;
    // A byte's top bit set when it is no digit; a borrow or carry only ever
    // spoils the bytes after the first such byte, which are not used.
    uint64_t other = (d | (d + (128 - 10) * ONES)) & TOPS;
    if (most < 8) other |= TOPS & (~uint64_t{0} << (8 * most)); // the bytes past `most` end the digits
    const unsigned n = other == 0 ? 8 : static_cast<unsigned>(__builtin_ctzll(other)) >> 3;
    if (n == 0) {
        *value = 0;
        return 0;
    }
    d <<= 8 * (8 - n); // the digits to the top bytes, zeros (leading noughts) below
    d = (d & 0x0F0F0F0F0F0F0F0FULL) * (10 * 256 + 1) >> 8;
    d = (d & 0x00FF00FF00FF00FFULL) * (100 * 65536 + 1) >> 16;
    *value = (d & 0x0000FFFF0000FFFFULL) * (10000 * 4294967296ULL + 1) >> 32;
    return n;
}

// How many of the first `most` (0 to 18) bytes at p are leading decimal
// digits, with their value, which cannot overflow; reads up to 24 bytes.
inline unsigned leadingDigits(const void* p, unsigned most, uint64_t* value)
{
    static constexpr uint64_t POW10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    const unsigned char* s = static_cast<const unsigned char*>(p);
    uint64_t total = 0;
    unsigned n = 0;
    for (;;) {
        const unsigned want = most - n < 8 ? most - n : 8;
        uint64_t part;
        const unsigned got = leadingDigits8(s + n, want, &part);
        total = total * POW10[got] + part;
        n += got;
        if (got < want || n == most) break;
    }
    *value = total;
    return n;
}

} // namespace decimal

#endif
