// Read-start lists and value caches for the scoring tests.
#ifndef BRENVIK_TEST_SCORING_FIXTURES_H
#define BRENVIK_TEST_SCORING_FIXTURES_H

#include <cstdlib>
#include <vector>

#include "brenvik.h"

// A read-start list holding `positions` as given (callers pass them sorted),
// built here so these tests do not lean on the list's own operations.
inline Starts startsOf(const std::vector<int>& positions)
{
    Starts starts = (Starts)safe_malloc(sizeof(struct starts));
    starts->nps = (int)positions.size();
    starts->size = starts->nps + 1;
    starts->ps = (int*)safe_malloc(starts->size * sizeof(int));
    for (int k = 0; k < starts->nps; k++) starts->ps[k] = positions[k];
    starts->i = 0;
    return starts;
}

inline void releaseStarts(Starts starts)
{
    free(starts->ps);
    free(starts);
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
