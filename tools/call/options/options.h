// The settings of `brenvik call`, with their defaults, and the parser of its
// command line.
#ifndef BRENVIK_CALL_OPTIONS_H
#define BRENVIK_CALL_OPTIONS_H

#include <string>
#include <vector>

#include "settings.h"

struct CallOptions {
    std::vector<std::string> chip, control;  // several files of a sample are pooled
    std::vector<size_t> chip_groups, control_groups;  // the files each -t / -c brought, in order
    bool replicates = false;  // each -t one replicate: the reproducible set by IDR
    double idr = defaults::IDR;  // with replicates: the largest global IDR kept
    std::string name = defaults::NAME;
    std::string outdir = defaults::OUTDIR;  // where the user stands; files of theirs stay untouched
    std::string genome, chrom_sizes;  // at most one; neither: the alignment header
    std::string format = defaults::FORMAT;
    int fragment_length = defaults::FRAGMENT_LENGTH;  // 0: from the reads (the pairs, or the strands' cross-correlation)
    int window_size = defaults::WINDOW_SIZE;
    std::string mappable, blacklist;
    int min_mapq = defaults::MIN_MAPQ;
    double fdr = defaults::FDR;
    double pvalue = defaults::PVALUE;  // a p-value cut-off in place of the FDR; 0: none
    unsigned seed = defaults::SEED;
    int threads = defaults::THREADS;  // at most this many threads in all; 0: one per core the process may run on
    std::string assay = defaults::ASSAY;  // chip, atac or cutandrun (assay.h)
    int max_duplicates = defaults::MAX_DUPLICATES;  // reads counted per position and strand; 0: the assay's default
    std::string tracks;       // bigwig or bedgraph: coverage tracks beside the peaks; empty: none
    std::string track_kinds = defaults::TRACK_KINDS;  // which tracks, as --track-kinds lists them
    bool keep_run = false;
    bool allow_beyond_contig = false;  // reads past a contig's end dropped, not an error
    bool call_summits = false;  // a line per supported maximum of a peak
    bool broad = false;       // also broad domains, for histone marks
    bool swap_check = false;  // the swapped pair's calls as an empirical check, on request: it doubles the work
    long parent_pid = 0;     // stop when this process is gone (0: no watch)
};

// Throws CallError naming the option and value.  Sets
// `help` for --help and `version` for --version.  Takes "--option value" and
// "--option=value"; argv[0] is the command's name.
CallOptions parseCallOptions(int argc, char** argv, bool& help, bool& version);
// The threads a call uses: one per core this process may run on (so a
// process confined to two cores uses two), at most `threads` when given.
int threadsToUse(const CallOptions& o);
// The files of each -t (or -c) occurrence: one replicate (or its control) each.
std::vector<std::vector<std::string>> fileGroups(const std::vector<std::string>& files,
                                                 const std::vector<size_t>& groups);
// Every setting as "key\tvalue" lines, for the results' header, in the
// table's order and words.
std::vector<std::pair<std::string, std::string>> settingsOf(const CallOptions& o);

std::string callUsage();

#endif
