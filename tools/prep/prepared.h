// What a run directory holds, as brenvik-prep made it: the manifest's values
// and the contig table, and, as the preparation hands them over in memory,
// each contig's mappability and regions.  Written by the preparation, read
// back by every user of a run directory through readRunDirectory.
#ifndef BRENVIK_PREP_PREPARED_H
#define BRENVIK_PREP_PREPARED_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class HeldReads;
class HeldFragments;

struct PreparedContig {
    std::string name;  // as the input names it
    int64_t length = 0;
    bool mitochondrial = false;
    std::string stem;  // of its files in the run directory (layout.h)
    int64_t chip_reads = 0, control_reads = 0, mappable_bases = 0;
    // In memory only (readRunDirectory leaves them empty; the files hold them):
    std::vector<int64_t> window_mappable;  // mappable bases of each window
    std::vector<std::pair<int64_t, int64_t>> blacklist;         // [start, end), ascending, disjoint
    std::vector<std::pair<int64_t, int64_t>> mappable_regions;  // the same, when a mappable set was given
};

struct PreparedRun {
    std::string dir;
    std::string genome, genome_source;            // source: builtin, sizes or header
    int fragment_length = 0;
    std::string fragment_length_source = "given";  // given, estimated or pairs
    bool paired = false;
    int window_size = 0;
    int windows_per_chromosome = 0;  // over every contig
    int min_cnum = 0, max_cnum = 0;  // the engine slots filled; 0 0 for none
    int64_t chip_reads_kept = 0, control_reads_kept = 0, chip_fragments = 0, control_fragments = 0;
    std::map<std::string, int64_t> dropped_chip, dropped_control;  // by reason
    std::string chip, control;       // input paths, several joined by ','
    std::string mappable, blacklist; // the inputs as given, empty when none
    std::map<std::string, std::string> manifest;  // every key as written, the above included
    // In memory only: the sample's signal track holds paired fragments of
    // their own lengths (not its reads extended to the fragment length).
    bool chip_signal_of_pairs = false, control_signal_of_pairs = false;
    // In memory only: the copies of paired fragments the preparation left
    // out (PrepOptions::fragment_copies); -1 when it left none out.
    int64_t chip_duplicate_fragments = -1, control_duplicate_fragments = -1;
    // In memory only, when asked for: each sample's kept reads (null: none held).
    std::shared_ptr<const HeldReads> chip_held, control_held;
    // Likewise each sample's pairs, whose signal the reads do not give (null: none held).
    std::shared_ptr<const HeldFragments> chip_pairs, control_pairs;
    std::vector<PreparedContig> contigs;          // in the genome's order
};

// Reads DIR's manifest and contig table.  Throws PrepError naming the file
// for a directory that is not a run directory, one of another version, or a
// damaged one.
PreparedRun readRunDirectory(const std::string& dir);

// Writes the contig table, then the manifest (last, since it marks the
// directory as complete), into `dir`; `run.manifest` then holds every key
// written, as readRunDirectory would give it.
void writeRunDescription(const std::string& dir, PreparedRun& run);

#endif
