// The fields of a text line and the whole numbers in them, read a word at a
// time: per-character loops with their branches on every byte took most of
// the time spent on a BED read.  The line must be followed by PADDING
// readable bytes (what follows is ignored), which the line reader keeps.
#ifndef BRENVIK_PREP_FIELDS_H
#define BRENVIK_PREP_FIELDS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "decimal.h"

constexpr size_t PADDING = 64;

struct Field {
    const char* data;
    size_t size;
    std::string str() const { return std::string(data, size); }
};

// The first `most` fields of the `size` bytes at `line`, split at runs of
// tabs, spaces and carriage returns; gives how many there are, at most `most`.
size_t splitFields(const char* line, size_t size, Field* fields, size_t most);

// The field as a non-negative decimal integer of 1 to 18 digits (which cannot
// overflow); false for anything else.  Inline: it runs twice for every read.
inline bool parseDigits(const Field& field, int64_t& value)
{
    if (field.size < 1 || field.size > 18) return false;
    uint64_t digits;
    const unsigned n = static_cast<unsigned>(field.size);
    if (decimal::leadingDigits(field.data, n, &digits) != n) return false;
    value = static_cast<int64_t>(digits);
    return true;
}

#endif
