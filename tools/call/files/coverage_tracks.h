// The run's coverage as browser tracks: the ChIP fragment pileup the calls
// were counted on (capped fragments, each covering its fragment length), the
// ChIP coverage the scoring expected at each base from the control (its
// local depth over one fragment length, scaled to the ChIP), so a browser
// shows a call as the first rising above the second; and from those two,
// base by base, the fold enrichment and -log10 p the peaks are scored with,
// and both pileups per million counted ChIP fragments.
#ifndef BRENVIK_CALL_COVERAGE_TRACKS_H
#define BRENVIK_CALL_COVERAGE_TRACKS_H

#include <cstdint>
#include <string>
#include <vector>

#include "contig_reads.h"
#include "run_contigs.h"
#include "significance.h"
#include "track_kinds.h"
#include "tracks.h"

// Fragments [start, start + L) over the sorted `starts`, cut to [0, length).
std::vector<TrackRun> fragmentPileup(const std::vector<int32_t>& starts, int L, int64_t length);
// At each base x of the contig, the expected ChIP over the fragment starts
// [x - L + 1, x] (those covering x) from the local control, as a region's
// summit is scored.
std::vector<TrackRun> expectedPileup(const ContigReads& control, const Background& b, int L, int64_t length);

struct TrackScales {
    Background background;
    double chip_fragments = 0;     // the counted (capped) ChIP fragments, for the per-million tracks
    bool self_background = false;  // no control: the ChIP's own flanks are the expected
};

// The runs of each of `kinds` over one contig (`control` unread when the
// background is the ChIP's own).
std::vector<std::vector<TrackRun>> contigTracks(const std::vector<TrackKind>& kinds, const ContigReads& chip,
                                                const ContigReads& control, const TrackScales& scales, int L,
                                                int64_t length);

// The tracks of `kinds`, one file each at `paths`, of every contig of `run`
// from the reads its preparation held, counted as the evidence was (reads
// capped at `max_duplicates`); contigs
// run in worker processes, a few at a time, so only those few are ever
// held.  Throws CallError.
void writeCoverageTracks(const RunContigs& run, const TrackScales& scales, int max_duplicates,
                         const std::vector<TrackKind>& kinds, TrackFormat format, const std::vector<std::string>& paths,
                         int workers);

#endif
