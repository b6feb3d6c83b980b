// The coverage tracks a call can write, as --track-kinds names them, and the
// file each is written to: NAME, the kind's suffix, the format's extension.
#ifndef BRENVIK_CALL_TRACK_KINDS_H
#define BRENVIK_CALL_TRACK_KINDS_H

#include <string>
#include <vector>

#include "tracks.h"

enum class TrackKind {
    ChipPileup,       // the counted ChIP fragments over each base
    ControlExpected,  // the ChIP the scoring expects there from the control
    FoldEnrichment,   // the first over the second, as the peaks' fold enrichment
    MinusLog10P,      // -log10 of the Poisson p of the first at the second
    ChipCpm,          // the first per million counted ChIP fragments
    ControlCpm,       // the second, on the same scale
};

// The kinds a comma-separated list asks for, in the order above: pileup
// (ChIP pileup and control expected), fe, logp, cpm (ChIP and control), all.
// Throws CallError naming --track-kinds and the choices.
std::vector<TrackKind> trackKindsNamed(const std::string& list);

std::string trackFileName(const std::string& name, TrackKind kind, TrackFormat format);
// Every track file a call named NAME may write, in any format.
std::vector<std::string> allTrackFileNames(const std::string& name);

#endif
