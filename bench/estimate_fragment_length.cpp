// The fragment length, NSC and RSC of single-end reads in a BED file (strand
// in column 6), with the time the estimate took; with --profile the
// correlation at every fragment length too.
//   estimate_fragment_length READS.bed[.gz] [--sizes FILE] [--profile]
// Without a sizes file a contig's length is taken as its last read's end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "failure.h"
#include "fields.h"
#include "fragment_length.h"
#include "text.h"

namespace {

// Maps contig name to size from the first two columns. Lines that do not split into two fields are
// passed over without an error, unlike short lines among the reads, and a name listed twice keeps
// its last size.
std::map<std::string, int64_t> readSizes(const std::string& path)
{
    std::map<std::string, int64_t> sizes;
    LineReader in(path);
    Field f[2];
    while (in.next())
        if (!in.skippable() && splitFields(in.line().data(), in.line().size(), f, 2) == 2)
            sizes[f[0].str()] = parseCount(in, f[1], "size");
    return sizes;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string reads, sizes_path;
    bool profile = false;
    for (int i = 1; i < argc; i++) {
        // The bound on i keeps argv[++i] inside the array; the increment also stops the file name
        // from being taken as the reads path on the next turn.
        if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) sizes_path = argv[++i];
        else if (std::strcmp(argv[i], "--profile") == 0) profile = true;
        else reads = argv[i];
    }
    if (reads.empty()) {
        std::fprintf(stderr, "usage: %s READS.bed[.gz] [--sizes FILE] [--profile]\n", argv[0]);
        return 2;
    }
    try {
        auto t0 = std::chrono::steady_clock::now();
        std::map<std::string, StrandEnds> contigs;
        std::vector<int64_t> spans;
        LineReader in(reads);
        Field f[6];
        while (in.next()) {
            if (in.skippable()) continue;
            if (splitFields(in.line().data(), in.line().size(), f, 6) < 6)
                throw PrepError(in.where() + ": expected 6 columns");
            int64_t start = parseCount(in, f[1], "start"), end = parseCount(in, f[2], "end");
            StrandEnds& c = contigs[f[0].str()];
            // Only a leading '-' marks the reverse strand; any other value in column 6 counts as
            // forward.
            c.add(start, end - start, f[5].data[0] == '-');
            // Input order does not matter: ends 150, 400, 300 leave a length of 400.
            c.length = std::max(c.length, end);
            spans.push_back(end - start);
        }
        // A listed size replaces the length taken from the reads even when it is smaller, and a
        // listed contig without reads gains an entry of its own.
        if (!sizes_path.empty())
            for (const auto& [name, size] : readSizes(sizes_path)) contigs[name].length = size;
        // A partial sort is enough for the median. With an even count it is the upper middle
        // value: spans 36, 36, 50, 50 give index 2, so 50. Without reads the length is 0, as there
        // is no element to look at.
        std::nth_element(spans.begin(), spans.begin() + spans.size() / 2, spans.end());
        int read_length = spans.empty() ? 0 : static_cast<int>(spans[spans.size() / 2]);
        auto t1 = std::chrono::steady_clock::now();
        std::vector<StrandEnds> table;
        // Moving empties the map's entries, so contigs must not be used for its data after this;
        // the table follows name order.
        for (auto& [name, c] : contigs) table.push_back(std::move(c));
        FragmentLengthEstimate e = estimateFragmentLength(table, read_length);
        auto t2 = std::chrono::steady_clock::now();
        std::printf("reads\t%zu\nread_length\t%d\nfragment_length\t%d\nnsc\t%.4f\nrsc\t%.4f\n", spans.size(),
                    e.read_length, e.fragment_length, e.nsc, e.rsc);
        std::printf("seconds_reading\t%.3f\nseconds_estimating\t%.3f\n",
                    std::chrono::duration<double>(t1 - t0).count(), std::chrono::duration<double>(t2 - t1).count());
        // The index is the fragment length itself, so printing starts at 1 and leaves out entry 0.
        if (profile)
            for (size_t l = 1; l < e.profile.size(); l++) std::printf("%zu\t%.6g\n", l, e.profile[l]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "estimate_fragment_length: %s\n", e.what());
        return 1;
    }
    return 0;
}
