// Sorting of many 32-bit integers in linear time: the fragment starts of a
// chromosome come nearly in order, with reverse reads shifted back by the
// fragment length, a pattern that drives a comparison sort to its worst case.
#ifndef BRENVIK_PREP_RADIXSORT_H
#define BRENVIK_PREP_RADIXSORT_H

#include <cstdint>
#include <vector>

// Ascending, negative values first.
void radixSort(std::vector<int32_t>& values);

#endif
