// The ChIP signal track: read coverage with every read extended to the
// fragment length, written as change points ("chrN position height"), one
// line wherever the height changes, the height holding up to the next line.
#ifndef BRENVIK_PREP_COVERAGE_H
#define BRENVIK_PREP_COVERAGE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Fragments are [start, start + fragment_length), cut to [0, size).  Sorts
// `starts`.  Gives the number of lines written.
int64_t writeSignal(FILE* out, const std::string& cname, std::vector<int32_t>& starts, int fragment_length,
                    int64_t size);

// Fragments of their own lengths, [starts[i], ends[i]), cut to [0, size):
// the height rises at every start and falls at every end whatever fragment
// either belongs to, so the two are sorted apart.  Sorts both.
int64_t writeCoverage(FILE* out, const std::string& cname, std::vector<int32_t>& starts, std::vector<int32_t>& ends,
                      int64_t size);

#endif
