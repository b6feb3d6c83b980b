// Mappable bases per window: the whole contig by default, or the regions of a
// mappable-regions BED, less the regions of a blacklist BED.
#ifndef BRENVIK_PREP_MAPPABILITY_H
#define BRENVIK_PREP_MAPPABILITY_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "genome.h"

struct Interval {
    int64_t start, end;  // 0-based, half-open
};
using Regions = std::vector<std::vector<Interval>>;  // by contig index

// How the contig names of a regions file met the genome's.
struct RegionNames {
    int64_t on_genome = 0, elsewhere = 0;     // records
    std::map<std::string, int64_t, std::less<>> others;  // records by contig name not in the genome
};

// The BED3+ regions of the genome's contigs, normalised; those on other
// contigs are passed over (and counted in `names` when given).  Throws naming
// the file and line for a malformed line.
Regions readRegions(const std::string& path, const Genome& genome, RegionNames* names = nullptr);

// Sorted, overlaps and neighbours joined, cut to [0, size).
std::vector<Interval> normalised(std::vector<Interval> regions, int64_t size);

// Bases of `mappable` (null: all of [0, size)) outside `blacklist`, per window
// of `window_size` bases; the last window holds the remainder.
std::vector<int64_t> mappableBases(int64_t size, int window_size, const std::vector<Interval>* mappable,
                                   const std::vector<Interval>* blacklist);

// "STEM <tab> window <tab> mappable bases", one line per window.
void writeMappability(FILE* out, const std::string& stem, const std::vector<int64_t>& bases);

#endif
