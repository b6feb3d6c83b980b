// Settings refused before any work when the engine could not take what they
// make: it holds every window of every chromosome slot from the start, one
// small record each, and the mappability file has a line per window.
#ifndef BRENVIK_PREP_BOUNDS_H
#define BRENVIK_PREP_BOUNDS_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "genome.h"
#include "mappability.h"

// About 60 bytes a window in the engine before its per-threshold counts:
// 10 million windows are some 600 MB, and a mappability file of 200 MB.
constexpr int64_t MAX_WINDOWS = 10000000;

// Throws naming --window-size when the windows of `chromosomes` engine slots,
// each as long as the longest contig of `longest` bases, are more than
// MAX_WINDOWS, or reach past the engine's 32-bit positions.
void checkWindowGeometry(int window_size, int64_t longest, int chromosomes);

// Throws naming --mappable and `path` when its regions leave no base of the
// genome mappable: every window would be empty, and no region could be found.
void checkMappableSet(const std::string& path, const Regions& regions, const Genome& genome);

// "name (count), ..." for the `shown` names counted most, the most first, and
// how many more: the contigs of a file that the genome lacks.
std::string mostCounted(const std::map<std::string, int64_t, std::less<>>& names, size_t shown);

// Regions named by contigs the genome lacks mean another naming (1 against
// chr1) or another assembly: throws naming `option` and `path` when no region
// is on the genome, warns when some are not.
void checkRegionNames(const std::string& option, const std::string& path, const RegionNames& names,
                      const Genome& genome, FILE* warnings);

#endif
