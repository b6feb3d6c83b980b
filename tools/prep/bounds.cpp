#include "bounds.h"

#include <climits>

#include "failure.h"

void checkWindowGeometry(int window_size, int64_t longest, int chromosomes)
{
    const std::string setting = "--window-size " + std::to_string(window_size);
    int64_t windows = (longest + window_size - 1) / window_size;
    // The engine computes window bounds and bin counts as 32-bit products.
    if (windows * window_size > INT32_MAX)
        throw PrepError(setting + " makes the windows of the longest contig reach past 2147483647 bases; "
                        "choose a smaller one");
    int64_t total = windows * chromosomes;
    if (total > MAX_WINDOWS) {
        int64_t per_chromosome = MAX_WINDOWS / chromosomes;
        int64_t smallest = (longest + per_chromosome - 1) / per_chromosome;
        throw PrepError(setting + " makes " + std::to_string(windows) + " windows per contig, " +
                        std::to_string(total) + " over the " + std::to_string(chromosomes) +
                        " chromosome slots, more than the " + std::to_string(MAX_WINDOWS) +
                        " the engine can hold; choose at least " + std::to_string(smallest));
    }
}

void checkMappableSet(const std::string& path, const Regions& regions, const Genome& genome)
{
    for (size_t c = 0; c < genome.size(); c++)
        if (!normalised(regions[c], genome[c].length).empty()) return;
    throw PrepError("--mappable " + path + ": no region on a contig of the genome (" + genome.label +
                    "), so no base would be mappable");
}
