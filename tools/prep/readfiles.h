// One sample's per-chromosome read files in the layout the engine's read
// parser takes, and the counts of what was kept and dropped.
#ifndef BRENVIK_PREP_READFILES_H
#define BRENVIK_PREP_READFILES_H

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "genome.h"
#include "outfile.h"
#include "text.h"

enum Drop { DROP_UNMAPPED, DROP_SECONDARY, DROP_QC_FAIL, DROP_LOW_MAPQ, DROP_UNNUMBERED, DROP_NOT_IN_GENOME,
            DROP_BEYOND_END, N_DROPS };
extern const char* const DROP_NAMES[N_DROPS];

struct SampleCounts {
    int64_t kept[MAX_CHROM + 1] = {};
    int64_t dropped[N_DROPS] = {};
    std::set<std::string> unnumbered;  // names of the chromosomes without a number

    int64_t totalKept() const;
};

class ReadFiles {
public:
    // Opens DIR/chrN.txt for every chromosome number from `first` to `last`.
    // With `keep_fragments` the fragment starts are kept for the signal track.
    ReadFiles(const std::string& dir, const Genome& genome, int first, int last, int fragment_length,
              bool keep_fragments);

    // One aligned read: 0-based leftmost position and the reference bases it
    // covers.  Reads off the genome are counted as dropped.
    void add(int cnum, int64_t pos, int64_t span, bool reverse);
    // One paired-end fragment of the reference bases [start, start + length):
    // written as a forward read at its first base, and with `keep_fragments`
    // kept with its own end for the signal track.
    void addFragment(int cnum, int64_t start, int64_t length);
    void drop(Drop reason) { counts.dropped[reason]++; }
    void close();  // throws when a write failed

    std::vector<int32_t>& fragments(int cnum) { return fragments_[cnum]; }
    // The ends of paired-end fragments, empty for reads of one length.
    std::vector<int32_t>& fragmentEnds(int cnum) { return fragment_ends_[cnum]; }
    SampleCounts counts;

private:
    void writeRead(int cnum, int64_t five_prime, bool reverse);  // one line, counted as kept

    const Genome& genome_;
    int first_, last_, fragment_length_;
    bool keep_fragments_;
    std::unique_ptr<OutFile> files_[MAX_CHROM + 1];
    std::unique_ptr<LineBuffer> lines_[MAX_CHROM + 1];  // after files_: flushed before they close
    std::string tail_[MAX_CHROM + 1];  // the fields between sequence and position
    std::vector<int32_t> fragments_[MAX_CHROM + 1];
    std::vector<int32_t> fragment_ends_[MAX_CHROM + 1];
};

#endif
