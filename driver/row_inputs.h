// The engine's row structures filled from values held in memory rather than
// parsed from its files, through the engine's own operations: the same lists,
// window counts and signal scan its readers give for the same content.
#ifndef BRENVIK_DRIVER_ROW_INPUTS_H
#define BRENVIK_DRIVER_ROW_INPUTS_H

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "brenvik.h"

// One change point of a signal track: the height from `pos` on.
struct SignalStep {
    int pos, height;
};

// Room for `count` more starts at once, rather than doubling as the readers
// grow a list of unknown length (insertStart grows it once full).
inline void reserveStarts(Starts starts, size_t count)
{
    const size_t size = static_cast<size_t>(starts->nps) + count + 1;
    if (size > static_cast<size_t>(INT_MAX)) fatal("insertStart: too many read starts for one chromosome.");
    if (static_cast<size_t>(starts->size) >= size) return;
    starts->ps = static_cast<int*>(safe_realloc(starts->ps, size * sizeof(int)));
    starts->size = static_cast<int>(size);
}

// The sample's fragment starts, as getNreadsStarts takes its file's.
inline void loadSampleStarts(Window* row, Starts starts, const std::vector<int32_t>& fragment_starts)
{
    reserveStarts(starts, fragment_starts.size());
    for (int32_t s : fragment_starts) insertSampleStart(row, starts, s);
    if (!std::is_sorted(starts->ps, starts->ps + starts->nps)) sortStarts(starts);
}

// The control's, as getStarts takes its file's.
inline void loadStarts(Starts starts, const std::vector<int32_t>& fragment_starts)
{
    reserveStarts(starts, fragment_starts.size());
    for (int32_t s : fragment_starts) insertStart(starts, s);
    if (!std::is_sorted(starts->ps, starts->ps + starts->nps)) sortStarts(starts);
}

// The signal's change points in position order, as getActCounts scans its
// file: steps(take) calls take(pos, height) for each, so they need not be held.
template <typename Steps>
void loadSignalFrom(Window* row, ActThresh* ata, Steps steps)
{
    ActScan scan = beginActCounts(row);
    steps([&](int pos, int height) { stepActCounts(row, ata, &scan, pos, height); });
    endActCounts(row, ata, &scan);
}

inline void loadSignal(Window* row, ActThresh* ata, const std::vector<SignalStep>& steps)
{
    loadSignalFrom(row, ata, [&](auto take) {
        for (const SignalStep& s : steps) take(s.pos, s.height);
    });
}

#endif
