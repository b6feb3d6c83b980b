// The settings of `brenvik call`, with their defaults, and the parser of its
// command line.
#ifndef BRENVIK_CALL_OPTIONS_H
#define BRENVIK_CALL_OPTIONS_H

#include <string>
#include <vector>

struct CallOptions {
    std::vector<std::string> chip, control;  // several files of a sample are pooled
    std::string name = "brenvik";
    std::string outdir = ".";  // where the user stands; files of theirs stay untouched
    std::string genome, chrom_sizes;  // at most one; neither: the alignment header
    std::string format = "auto";
    int fragment_length = 0;  // 0: from the reads (the pairs, or the strands' cross-correlation)
    int window_size = 100000;
    std::string mappable, blacklist;
    int min_mapq = 0;
    double fdr = 0.05;
    double pvalue = 0;  // a p-value cut-off in place of the FDR; 0: none
    unsigned seed = 1;
    int threads = 0;  // at most this many threads in all; 0: one per core the process may run on
    std::string assay = "chip";  // chip, atac or cutandrun (assay.h)
    int max_duplicates = 0;  // reads counted per position and strand; 0: the assay's default
    std::string tracks;       // bigwig or bedgraph: coverage tracks beside the peaks; empty: none
    std::string track_kinds = "pileup";  // which tracks, as --track-kinds lists them
    bool keep_run = false;
    bool allow_beyond_contig = false;  // reads past a contig's end dropped, not an error
    bool call_summits = false;  // a line per supported maximum of a peak
    bool broad = false;       // also broad domains, for histone marks
    bool swap_check = false;  // the swapped pair's calls as an empirical check, on request: it doubles the work
    long parent_pid = 0;     // stop when this process is gone (0: no watch)
};

// Throws CallError naming the option and value.  Sets `help` for --help and
// `version` for --version.  Takes "--option value" and "--option=value".
CallOptions parseCallOptions(int argc, char** argv, bool& help, bool& version);
// The threads a call uses: one per core this process may run on (so a
// process confined to two cores uses two), at most `threads` when given.
int threadsToUse(const CallOptions& o);
// Every setting as "key\tvalue" lines, for the results' header.
std::vector<std::pair<std::string, std::string>> settingsOf(const CallOptions& o);

extern const char* const CALL_USAGE;
extern const char* const BRENVIK_VERSION;

#endif
