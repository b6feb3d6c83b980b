// The sort of read positions, for the engine and the tools alike: a
// least-significant-digit radix sort.  Positions come nearly in order, with
// reverse reads shifted back by a fragment length, a pattern that drives a
// comparison sort to its worst case; digits cost the same on any order.  On
// whole numbers every correct sort gives the same list, so the choice of
// digits changes only the time.
#ifndef BRENVIK_RADIX_SORT_H
#define BRENVIK_RADIX_SORT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace radix {

namespace detail {

// Below this length an insertion sort beats the counting.
constexpr size_t SHORT = 48;
// Counters that fit here stay on the stack: a window's few hundred reads
// are sorted many times over, a chromosome's once.
constexpr size_t LOCAL_COUNTS = 1024;

template <class T> void insertionSort(T* v, size_t n)
{
    for (size_t i = 1; i < n; i++) {
        const T x = v[i];
        size_t j = i;
        for (; j > 0 && v[j - 1] > x; j--) v[j] = v[j - 1];
        v[j] = x;
    }
}

// `passes` digits of `width` bits of each value's offset from `lo`, every
// digit counted in one read of the data; `counts` holds passes << width
// zeroed counters.  The pass count is a constant so the counting unrolls.
template <int passes, class T>
void digitPasses(T*& v, T*& spare, size_t n, uint32_t lo, int width, size_t* counts)
{
    const uint32_t mask = (uint32_t{1} << width) - 1;
    const size_t buckets = size_t{1} << width;
    for (size_t i = 0; i < n; i++) {
        const uint32_t key = static_cast<uint32_t>(v[i]) - lo;
        for (int p = 0; p < passes; p++) counts[p * buckets + ((key >> (p * width)) & mask)]++;
    }
    for (int p = 0; p < passes; p++) {
        size_t* at = counts + p * buckets;
        if (at[((static_cast<uint32_t>(v[0]) - lo) >> (p * width)) & mask] == n) continue; // one digit for all
        size_t sum = 0;
        for (size_t d = 0; d < buckets; d++) {
            const size_t c = at[d];
            at[d] = sum;
            sum += c;
        }
        const int shift = p * width;
        for (size_t i = 0; i < n; i++) spare[at[((static_cast<uint32_t>(v[i]) - lo) >> shift) & mask]++] = v[i];
        std::swap(v, spare);
    }
}

// Values lo .. lo + spread (wrapping at 32 bits), n of them, n >= SHORT.
template <class T> void sortSpread(T*& v, T*& spare, size_t n, uint32_t lo, uint32_t spread)
{
    int bits = 0;
    while (bits < 32 && (spread >> bits) != 0) bits++;
    // Digits about as wide as the list is long, so the counters stay small
    // beside the data: two of 14 bits for a chromosome's reads, two of 7 for
    // a 10 kb window's.
    int wanted = 8;
    while (wanted < 16 && (size_t{1} << (wanted + 1)) <= n) wanted++;
    const int passes = (bits + wanted - 1) / wanted;
    if (passes == 0) return; // all equal
    const int width = (bits + passes - 1) / passes;
    const size_t ncounts = static_cast<size_t>(passes) << width;
    size_t local[LOCAL_COUNTS];
    std::unique_ptr<size_t[]> heap;
    size_t* counts = local;
    if (ncounts > LOCAL_COUNTS) {
        heap.reset(new size_t[ncounts]);
        counts = heap.get();
    }
    std::fill(counts, counts + ncounts, 0);
    switch (passes) {
    case 1: return digitPasses<1>(v, spare, n, lo, width, counts);
    case 2: return digitPasses<2>(v, spare, n, lo, width, counts);
    case 3: return digitPasses<3>(v, spare, n, lo, width, counts);
    default: return digitPasses<4>(v, spare, n, lo, width, counts);
    }
}

} // namespace detail

// Sorts v[0 .. n) of values 0 .. top ascending; `spare` holds n more.  The
// sorted values end in whichever buffer `v` points to on return: the two
// may have been swapped, saving a copy.
inline void sortKeys(uint32_t*& v, uint32_t*& spare, size_t n, uint32_t top)
{
    if (n < detail::SHORT) return detail::insertionSort(v, n);
    detail::sortSpread(v, spare, n, 0, top);
}

// Sorts v[0 .. n) ascending in place, negative values first; `spare` holds
// n more (none needed below 48 values).
inline void sortInts(int32_t* v, int32_t* spare, size_t n)
{
    if (n < detail::SHORT) return detail::insertionSort(v, n);
    int32_t lo = v[0], hi = v[0];
    for (size_t i = 1; i < n; i++) {
        lo = std::min(lo, v[i]);
        hi = std::max(hi, v[i]);
    }
    int32_t* from = v;
    int32_t* to = spare;
    detail::sortSpread(from, to, n, static_cast<uint32_t>(lo),
                       static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo));
    if (from != v) std::memcpy(v, from, n * sizeof(int32_t));
}

inline void sortInts(std::vector<int32_t>& values)
{
    if (values.size() < detail::SHORT) return detail::insertionSort(values.data(), values.size());
    std::vector<int32_t> spare(values.size());
    sortInts(values.data(), spare.data(), values.size());
}

} // namespace radix

#endif
