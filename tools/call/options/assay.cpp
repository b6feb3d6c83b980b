/*
 * Checks an assay's name, turns it into the numbers of its model, and reads fragment length bins
 * back from text. In assayModel an unknown name falls through to the chip numbers, so checkAssay
 * has to come first. No state is kept between calls.
 */
#include "assay.h"

#include <algorithm>
#include <cstdlib>

#include "failure.h"

void checkAssay(const std::string& assay)
{
    if (assay != "chip" && assay != "atac" && assay != "cutandrun")
        throw CallError("--assay must be chip, atac or cutandrun, not '" + assay + "'");
}

AssayModel assayModel(const std::string& assay, int fragment_length)
{
    if (assay == "atac") {
        const int window = fragment_length > 0 ? fragment_length : ATAC_WINDOW;
        return {window, window, 1, 1, FRAGMENT_EXTENT_DIVISOR, 2};
    }
    if (assay == "cutandrun") return {0, fragment_length, ALL_DUPLICATES, 1, FRAGMENT_EXTENT_DIVISOR, 1};
    return {0, fragment_length, 1, 1, FRAGMENT_EXTENT_DIVISOR, 1};
}

int fragmentCopies(const std::string& assay, int max_duplicates)
{
    // A cutandrun cap of 2 comes back as 2, while ALL_DUPLICATES becomes 0, meaning every copy.
    if (assay == "chip" || max_duplicates >= ALL_DUPLICATES) return 0;  // ChIP pairs keep their per-start cap
    return max_duplicates;
}

std::vector<std::pair<double, double>> pairedLengths(const std::string& fragment_sizes)
{
    std::vector<std::pair<double, double>> lengths;
    double total = 0;
    for (size_t at = 0; at < fragment_sizes.size();) {
        size_t comma = fragment_sizes.find(',', at);
        if (comma == std::string::npos) comma = fragment_sizes.size();
        const std::string pair = fragment_sizes.substr(at, comma - at);
        const size_t colon = pair.find(':');
        if (colon != std::string::npos) {
            const double count = std::atof(pair.c_str() + colon + 1);
            // atof stops at the colon, and 5 moves a bin's start to its middle: "100:3,110:1" ends
            // as 105 with share 0.75 and 115 with 0.25.
            if (count > 0) lengths.push_back({std::atof(pair.c_str()) + 5, count});
            total += count;
        }
        at = comma + 1;
    }
    for (auto& l : lengths) l.second /= total;
    return lengths;
}
