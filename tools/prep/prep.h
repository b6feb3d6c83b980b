// The preparation of a run directory from a ChIP and a control file.
#ifndef BRENVIK_PREP_PREP_H
#define BRENVIK_PREP_PREP_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "prepared.h"
#include "settings.h"

class ReadRecords;

struct PrepOptions {
    std::string chip, control, outdir;  // control empty: a run without one (its files stay empty)
    std::vector<std::string> more_chip, more_control;  // further files pooled with chip, control
    std::string genome, chrom_sizes;     // at most one; neither: the alignment header
    int fragment_length = defaults::FRAGMENT_LENGTH;  // 0: from the reads (pairs' median, or estimated)
    int window_size = defaults::WINDOW_SIZE;
    std::string mappable, blacklist;     // BED files, optional
    int min_mapq = defaults::MIN_MAPQ;
    std::string format = defaults::FORMAT;  // auto, bam, bampe, sam, cram or bed
    int threads = defaults::THREADS;     // in all (0: one per usable core): decompression and writers
    bool control_signal = false;         // also the control's signal track (layout.h)
    bool signal_files = true;            // false: no signal tracks (a call makes its own from the reads)
    bool read_files = true;              // false: no read files (hold_reads hands the reads over instead)
    bool hold_reads = false;             // the kept reads handed over in memory (PreparedRun)
    int insertion_window = 0;            // > 0: reads as ATAC insertions in windows this wide (insertions.h)
    int fragment_copies = 0;             // > 0: pairs' copies of one fragment made at most this often (pairs.h)
    bool allow_beyond_contig = false;         // more reads past a contig's end than BEYOND_CONTIG_SHARE: dropped, not an error
    int chip_half = -1;                  // 0 or 1: only that half of a seeded split of the ChIP reads
    uint64_t split_seed = 0;             // of that split
    // Set: a file these records hold is replayed from memory, not read; a
    // file read is recorded there for the next preparation (read_record.h).
    ReadRecords* records = nullptr;
};

// Reads past their contig's end mean the genome is not the one the reads were
// aligned to; a share above this (of a sample's reads) is an error unless
// allowed.  A few such reads, as an assembly's patch release may give, pass
// with a warning.
constexpr double BEYOND_CONTIG_SHARE = 0.001;

// Parses the command line (argv[0] the command's name); throws PrepError
// with the usage problem.  Sets `help` for --help, `version`
// for --version.
PrepOptions parseOptions(int argc, char** argv, bool& help, bool& version);
std::string prepUsage();
// Throws PrepError unless `format` is one the readers take.
// The --format choices, ending with a null.
extern const char* const READ_FORMATS[];
void checkFormat(const std::string& format);

// Builds the run directory and gives its description; progress and the
// summary go to `log`, warnings of dropped reads to `warnings`.  Throws
// PrepError, leaving no run directory behind.
PreparedRun runPrep(const PrepOptions& options, FILE* log, FILE* warnings = stderr);

#endif
