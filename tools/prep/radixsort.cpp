#include "radixsort.h"

#include <algorithm>
#include <cstring>

void radixSort(std::vector<int32_t>& values)
{
    constexpr int BITS = 11, PASSES = 3;  // 11 + 11 + 10 bits
    constexpr uint32_t BUCKETS = 1u << BITS, MASK = BUCKETS - 1;
    const size_t n = values.size();
    if (n < 256) {  // the counts would cost more than the sort
        std::sort(values.begin(), values.end());
        return;
    }
    // The sign bit flipped, so negative values order below the rest.
    auto key = [](int32_t v) { return static_cast<uint32_t>(v) ^ 0x80000000u; };
    std::vector<size_t> count(PASSES * BUCKETS, 0);
    for (int32_t v : values) {
        uint32_t k = key(v);
        for (int p = 0; p < PASSES; p++) count[p * BUCKETS + ((k >> (p * BITS)) & MASK)]++;
    }
    std::vector<int32_t> other(n);
    int32_t* from = values.data();
    int32_t* to = other.data();
    for (int p = 0; p < PASSES; p++) {
        size_t* c = &count[p * BUCKETS];
        const int shift = p * BITS;
        if (c[(key(from[0]) >> shift) & MASK] == n) continue;  // one digit for all: nothing moves
        size_t offset = 0;
        for (uint32_t b = 0; b < BUCKETS; b++) {
            size_t k = c[b];
            c[b] = offset;
            offset += k;
        }
        for (size_t i = 0; i < n; i++) to[c[(key(from[i]) >> shift) & MASK]++] = from[i];
        std::swap(from, to);
    }
    if (from != values.data()) std::memcpy(values.data(), from, n * sizeof(int32_t));
}
