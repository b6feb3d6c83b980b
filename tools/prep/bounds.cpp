/*
 * Checks settings and region files and throws messages that name the option at fault. The window
 * check works on sizes alone, while the region checks need the regions loaded or their names
 * counted. A partial mismatch of contig names gives only a warning.
 */
#include "bounds.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "failure.h"

void checkWindowGeometry(int window_size, int64_t longest, int chromosomes)
{
    const std::string setting = "--window-size " + std::to_string(window_size);
    // Rounds up, so a partial last window counts: 1001 bases in windows of 200 make 6, which reach
    // to 1200. That reach, not the contig's length, must fit in 32 bits.
    int64_t windows = (longest + window_size - 1) / window_size;
    // The engine computes window bounds and bin counts as 32-bit products.
    if (windows * window_size > INT32_MAX)
        throw PrepError(setting + " makes the windows of the longest contig reach past 2147483647 bases; "
                        "choose a smaller one");
    int64_t total = windows * chromosomes;
    if (total > MAX_WINDOWS) {
        int64_t per_chromosome = MAX_WINDOWS / chromosomes;
        // Rounded up for the same reason: 25 slots leave 400000 windows each, so a longest contig
        // of 248000000 bases needs a size of at least 620.
        int64_t smallest = (longest + per_chromosome - 1) / per_chromosome;
        throw PrepError(setting + " makes " + std::to_string(windows) + " windows per contig, " +
                        std::to_string(total) + " over the " + std::to_string(chromosomes) +
                        " chromosome slots, more than the " + std::to_string(MAX_WINDOWS) +
                        " the engine can hold; choose at least " + std::to_string(smallest));
    }
}

void checkMappableSet(const std::string& path, const Regions& regions, const Genome& genome)
{
    // One usable region on one contig is enough. `regions` is indexed like the genome and needs an
    // entry for each of its contigs.
    for (size_t c = 0; c < genome.size(); c++)
        if (!normalised(regions[c], genome[c].length).empty()) return;
    throw PrepError("--mappable " + path + ": no region on a contig of the genome (" + genome.label +
                    "), so no base would be mappable");
}

std::string mostCounted(const std::map<std::string, int64_t, std::less<>>& names, size_t shown)
{
    std::vector<std::pair<int64_t, std::string>> top;
    // Negated counts make an ascending sort put the largest first and equal ones by name: a 3, b
    // 7, c 3 with two shown gives "b (7), a (3) and 1 more".
    for (const auto& [name, n] : names) top.emplace_back(-n, name);
    std::sort(top.begin(), top.end());
    std::string text;
    for (size_t i = 0; i < top.size() && i < shown; i++)
        text += (i ? ", " : "") + top[i].second + " (" + std::to_string(-top[i].first) + ")";
    if (top.size() > shown) text += " and " + std::to_string(top.size() - shown) + " more";
    return text;
}

void checkRegionNames(const std::string& option, const std::string& path, const RegionNames& names,
                      const Genome& genome, FILE* warnings)
{
    // A file without regions also returns here, without a warning.
    if (names.elsewhere == 0) return;
    if (names.on_genome == 0) {
        std::string ours;  // the genome's first names, to show the naming it uses
        for (size_t c = 0; c < genome.size() && c < 3; c++) ours += (c ? ", " : "") + genome[c].name;
        throw PrepError(option + " " + path + ": none of its " + std::to_string(names.elsewhere) +
                        " regions is on a contig of " + genome.label + " (" + ours + (genome.size() > 3 ? ", ..." : "") +
                        "); its contigs: " + mostCounted(names.others, 5));
    }
    std::fprintf(warnings,
                 "brenvik-prep: warning: %s %s: %lld of %lld regions are on contigs not in %s and were passed over: %s\n",
                 option.c_str(), path.c_str(), static_cast<long long>(names.elsewhere),
                 static_cast<long long>(names.elsewhere + names.on_genome), genome.label.c_str(),
                 mostCounted(names.others, 5).c_str());
}
