#include "fields.h"

#include "blanks.h"

size_t splitFields(const char* line, size_t size, Field* fields, size_t most)
{
    if (most == 0) return 0;
    size_t found = 0, begin = 0;
    uint64_t carry = 0;  // 1 when the last 64 bytes ended inside a field
    for (size_t base = 0; base < size; base += 64) {
        uint64_t filled = ~blanks::blankBits64<blanks::Blank::FIELD_BREAK>(line + base);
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
