// Read-start lists and value caches for the scoring tests.
#ifndef BRENVIK_TEST_SCORING_FIXTURES_H
#define BRENVIK_TEST_SCORING_FIXTURES_H

#include <cstdlib>
#include <vector>

#include "brenvik.h"

// A read-start list holding `positions` as given (callers pass them sorted).
inline Starts startsOf(const std::vector<int>& positions)
{
    Starts starts = newStarts();
    for (int pos : positions) insertStart(starts, pos);
    return starts;
}

// `count` copies of each position from `first` to `last`.
inline std::vector<int> positionsFrom(int first, int last, int count = 1)
{
    std::vector<int> positions;
    for (int pos = first; pos <= last; pos++) positions.insert(positions.end(), count, pos);
    return positions;
}

inline std::vector<int> joined(std::vector<std::vector<int>> parts)
{
    std::vector<int> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The run's two caches, made as the pipeline makes them.
struct Caches {
    int max_fact = getMaxFact();
    int max_exp = getMaxExp();
    long double* factCache = newCache(max_fact);
    long double* pCache = newCache(max_exp);
    ~Caches()
    {
        free(pCache);
        free(factCache);
    }
};

#endif
