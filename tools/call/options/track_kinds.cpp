/*
 * Turns the words of a track list into a sorted set of kinds, and builds the file name for a kind
 * and format. The word table, the suffixes and the list of kinds have to stay in step.
 */
#include "track_kinds.h"

#include <algorithm>
#include <utility>

#include "failure.h"

namespace {

// A kind left out here would be missing from both "all" and allTrackFileNames.
constexpr TrackKind EVERY_KIND[] = {TrackKind::ChipPileup, TrackKind::ControlExpected, TrackKind::FoldEnrichment,
                                    TrackKind::MinusLog10P, TrackKind::ChipCpm, TrackKind::ControlCpm};

const std::pair<const char*, std::vector<TrackKind>> LIST_WORDS[] = {
    {"pileup", {TrackKind::ChipPileup, TrackKind::ControlExpected}},
    {"fe", {TrackKind::FoldEnrichment}},
    {"logp", {TrackKind::MinusLog10P}},
    {"cpm", {TrackKind::ChipCpm, TrackKind::ControlCpm}},
    {"all", {std::begin(EVERY_KIND), std::end(EVERY_KIND)}},
};

const char* suffix(TrackKind kind)
{
    switch (kind) {
    case TrackKind::ChipPileup: return "_chip";
    case TrackKind::ControlExpected: return "_control";
    case TrackKind::FoldEnrichment: return "_fold_enrichment";
    case TrackKind::MinusLog10P: return "_minus_log10_p";
    case TrackKind::ChipCpm: return "_chip_cpm";
    case TrackKind::ControlCpm: return "_control_cpm";
    }
    return "";
}

}  // namespace

std::vector<TrackKind> trackKindsNamed(const std::string& list)
{
    std::vector<TrackKind> kinds;
    size_t from = 0;
    // The `<=` lets an empty list or a trailing comma yield one empty word, which matches nothing
    // and is refused.
    while (from <= list.size()) {
        // Without a further comma find returns npos, which min cuts down to the list's end.
        const size_t comma = std::min(list.find(',', from), list.size());
        const std::string word = list.substr(from, comma - from);
        auto known = std::find_if(std::begin(LIST_WORDS), std::end(LIST_WORDS),
                                  [&](const auto& w) { return word == w.first; });
        if (known == std::end(LIST_WORDS))
            throw CallError("--track-kinds takes a comma-separated list of pileup, fe, logp, cpm or all, not '" +
                            list + "'");
        kinds.insert(kinds.end(), known->second.begin(), known->second.end());
        from = comma + 1;
    }
    // unique drops only neighbouring repeats, so sorting comes first: "fe,all" gives six kinds,
    // with fold enrichment once.
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    return kinds;
}

std::string trackFileName(const std::string& name, TrackKind kind, TrackFormat format)
{
    return name + suffix(kind) + (format == TrackFormat::BigWig ? ".bw" : ".bedGraph.gz");
}

// Covers both formats whatever the run chose: six kinds in two formats make twelve names, whether
// or not such files exist.
std::vector<std::string> allTrackFileNames(const std::string& name)
{
    std::vector<std::string> names;
    for (TrackFormat format : {TrackFormat::BigWig, TrackFormat::BedGraphGz})
        for (TrackKind kind : EVERY_KIND) names.push_back(trackFileName(name, kind, format));
    return names;
}
