// The run's coverage as browser tracks: the ChIP fragment pileup the calls
// were counted on (capped fragments, each covering its fragment length), and
// the ChIP coverage the scoring expected at each base from the control (its
// local depth over one fragment length, scaled to the ChIP), so a browser
// shows a call as the first rising above the second.
#ifndef BRENVIK_CALL_COVERAGE_TRACKS_H
#define BRENVIK_CALL_COVERAGE_TRACKS_H

#include <cstdint>
#include <string>
#include <vector>

#include "contig_reads.h"
#include "run_contigs.h"
#include "significance.h"
#include "tracks.h"

// Fragments [start, start + L) over the sorted `starts`, cut to [0, length).
std::vector<TrackRun> fragmentPileup(const std::vector<int32_t>& starts, int L, int64_t length);
// At each base x of the contig, the expected ChIP over the fragment starts
// [x - L + 1, x] (those covering x) from the local control, as a region's
// summit is scored.
std::vector<TrackRun> expectedPileup(const ContigReads& control, const Background& b, int L, int64_t length);

struct TrackPaths {
    std::string chip, control;
};

// Both tracks of every contig of `run`, counted as the evidence was (reads
// capped at `max_duplicates`); contigs run in worker processes, a few at a
// time, so only those few are ever held.  Throws CallError.
void writeCoverageTracks(const RunContigs& run, const Background& b, int max_duplicates, TrackFormat format,
                         const TrackPaths& paths, int workers);

#endif
