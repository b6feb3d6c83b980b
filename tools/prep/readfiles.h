// One sample's per-contig read files in the layout the engine's read parser
// takes, and the counts of what was kept and of what was dropped, by reason.
#ifndef BRENVIK_PREP_READFILES_H
#define BRENVIK_PREP_READFILES_H

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "contigfiles.h"
#include "genome.h"
#include "mappability.h"

enum Drop { DROP_UNMAPPED, DROP_SECONDARY, DROP_QC_FAIL, DROP_LOW_MAPQ, DROP_NOT_IN_GENOME, DROP_BEYOND_END,
            DROP_BLACKLIST, N_DROPS };
extern const char* const DROP_NAMES[N_DROPS];

struct SampleCounts {
    std::vector<int64_t> kept;  // by contig index
    int64_t dropped[N_DROPS] = {};
    std::map<std::string, int64_t, std::less<>> outside;  // reads on contigs not in the genome, by contig

    int64_t totalKept() const;
    int64_t totalDropped() const;
};

class ReadFiles {
public:
    // Opens DIR/STEM.txt for every contig.  With `keep_fragments` the fragment
    // starts are kept for the signal track.  Reads whose 5' base lies in
    // `blacklist` (normalised intervals by contig index; null for none) are
    // dropped.
    ReadFiles(const std::string& dir, const Genome& genome, int fragment_length, bool keep_fragments,
              const Regions* blacklist = nullptr);

    // One aligned read on contig `contig` of the genome: 0-based leftmost
    // position and the reference bases it covers.  Reads past the contig's end
    // or in the blacklist are counted as dropped.
    void add(int contig, int64_t pos, int64_t span, bool reverse);
    void drop(Drop reason) { counts.dropped[reason]++; }
    // A read on a contig the genome does not have.
    void dropOutside(std::string_view contig_name);
    void close();  // throws when a write failed

    std::vector<int32_t>& fragments(size_t contig) { return fragments_[contig]; }
    SampleCounts counts;

private:
    bool blacklisted(size_t contig, int64_t pos) const;

    const Genome& genome_;
    int fragment_length_;
    bool keep_fragments_;
    const Regions* blacklist_;
    ContigFiles files_;
    std::vector<std::string> tail_;  // by contig: the fields between sequence and position
    std::vector<std::vector<int32_t>> fragments_;
};

#endif
