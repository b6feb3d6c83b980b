// The engine's row structures filled from values held in memory rather than
// parsed from its files, through the engine's own operations: the same lists,
// window counts and signal scan its readers give for the same content.
#ifndef BRENVIK_DRIVER_ROW_INPUTS_H
#define BRENVIK_DRIVER_ROW_INPUTS_H

#include <algorithm>
#include <cstdint>
#include <vector>

#include "brenvik.h"

// One change point of a signal track: the height from `pos` on.
struct SignalStep {
    int pos, height;
};

// The sample's fragment starts, as getNreadsStarts takes its file's.
inline void loadSampleStarts(Window* row, Starts starts, const std::vector<int32_t>& fragment_starts)
{
    for (int32_t s : fragment_starts) insertSampleStart(row, starts, s);
    if (!std::is_sorted(starts->ps, starts->ps + starts->nps)) sortStarts(starts);
}

// The control's, as getStarts takes its file's.
inline void loadStarts(Starts starts, const std::vector<int32_t>& fragment_starts)
{
    for (int32_t s : fragment_starts) insertStart(starts, s);
    if (!std::is_sorted(starts->ps, starts->ps + starts->nps)) sortStarts(starts);
}

// The signal's change points in position order, as getActCounts scans its file.
inline void loadSignal(Window* row, ActThresh* ata, const std::vector<SignalStep>& steps)
{
    ActScan scan = beginActCounts(row);
    for (const SignalStep& s : steps) stepActCounts(row, ata, &scan, s.pos, s.height);
    endActCounts(row, ata, &scan);
}

#endif
