// The fields of a text line and the whole numbers in them, read a word at a
// time: per-character loops with their branches on every byte took most of
// the time spent on a BED read.  The line must be followed by PADDING
// readable bytes (what follows is ignored), which the line reader keeps.
#ifndef BRENVIK_PREP_FIELDS_H
#define BRENVIK_PREP_FIELDS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

constexpr size_t PADDING = 64;

struct Field {
    const char* data;
    size_t size;
    std::string str() const { return std::string(data, size); }
};

// The first `most` fields of the `size` bytes at `line`, split at runs of
// tabs, spaces and carriage returns; gives how many there are, at most `most`.
size_t splitFields(const char* line, size_t size, Field* fields, size_t most);

namespace detail {

// The 8 bytes at p with the first one lowest, whatever the machine's order.
inline uint64_t word(const char* p)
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
inline int64_t digits8(uint64_t w, unsigned n)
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

}  // namespace detail

// The field as a non-negative decimal integer of 1 to 18 digits (which cannot
// overflow); false for anything else.  Inline: it runs twice for every read.
inline bool parseDigits(const Field& field, int64_t& value)
{
    const size_t n = field.size;
    if (n >= 1 && n <= 8) {
        value = detail::digits8(detail::word(field.data), static_cast<unsigned>(n));
        return value >= 0;
    }
    if (n >= 9 && n <= 16) {
        static const int64_t POW10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        int64_t high = detail::digits8(detail::word(field.data), 8);
        int64_t low = detail::digits8(detail::word(field.data + 8), static_cast<unsigned>(n - 8));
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

#endif
