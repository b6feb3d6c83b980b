// The prepared run as the pipeline sees it: the settings it was made with and
// its contigs in the genome's order, each with its files and the mappable
// bases of its windows.  The one place of the call that knows the layout of
// the directory, so a new layout changes this file pair only.
#ifndef BRENVIK_CALL_RUN_CONTIGS_H
#define BRENVIK_CALL_RUN_CONTIGS_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "prepared.h"

struct RunContig {
    std::string name;
    int64_t length = 0;
    bool mitochondrial = false;
    std::string stem;  // base name of its per-contig files
    std::vector<int64_t> mappable;  // mappable bases per window
    std::vector<std::pair<int64_t, int64_t>> blacklist;  // [start, end), ascending: no call overlaps them
    std::vector<std::pair<int64_t, int64_t>> mappable_regions;  // [start, end), ascending, when masked: calls lie within
    int64_t chip_reads = 0, control_reads = 0;
};

struct RunContigs {
    std::string dir, genome;
    int fragment_length = 0;
    std::string fragment_length_source;  // given, estimated or pairs
    std::string nsc, rsc;                // cross-correlation quality, "-" unless estimated
    std::string cross_correlation;       // its profile as "shift:value" pairs, "-" unless estimated
    std::string fragment_sizes;          // paired fragments' lengths as "from:count" 10-bp bins, "-" unless paired
    int window_size = 0;
    bool masked = false;  // a mappable set was given: calls lie within its regions
    int64_t chip_reads = 0, control_reads = 0;
    bool has_control = true;  // prepared without one: the control files are empty
    // The ChIP's (control's) signal holds pairs' own lengths, which the
    // reads do not: made from its pairs rather than from the reads.
    bool signal_of_pairs = false, control_signal_of_pairs = false;
    // The copies of paired fragments the preparation left out; -1 when it
    // left none out, and the reads' copies per position are capped instead.
    int64_t chip_duplicate_fragments = -1, control_duplicate_fragments = -1;
    // Each sample's reads and pairs as the preparation held them, by contig index.
    std::shared_ptr<const HeldReads> chip_held, control_held;
    std::shared_ptr<const HeldFragments> chip_pairs, control_pairs;
    std::vector<RunContig> contigs;
    std::vector<std::string> warnings;  // what the preparation dropped, one line each
    std::map<std::string, int64_t> dropped;  // the same counts, as chip_<reason> and control_<reason>
};

// The run as the preparation that made it describes it, with each contig's
// mappability and regions in memory; throws CallError for a description the
// pipeline cannot run on.
RunContigs runContigsOf(const PreparedRun& prepared);

// The same run with ChIP and control swapped, from a directory prepared with
// the control's signal track: what a preparation of the pair swapped at the
// same fragment length would hold, its warnings and drops aside.
RunContigs swappedRun(const RunContigs& run);

#endif
