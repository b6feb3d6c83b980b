// The broad mode's result files, position order: NAME_peaks.broadPeak
// (BED6+3: enrichment, -log10 p, -log10 q), NAME_peaks.gappedPeak (BED12+3:
// the strong sub-regions as blocks, the same three columns), and the domain
// table NAME_peaks.tsv with every column after the run's '#' lines.
#ifndef BRENVIK_CALL_BROAD_FILES_H
#define BRENVIK_CALL_BROAD_FILES_H

#include <string>
#include <vector>

#include "broad_call.h"
#include "peak_files.h"

std::string domainName(const std::string& name, size_t index);

// BED12's blocks of a domain [start, stop]: the first starts at the domain's
// start and the last ends at its end, so a domain whose strong parts do not
// reach an end gets a 1-base block there; one with none is one block, its
// thick part empty.  Sizes and starts relative to the domain, as BED12 has them.
struct Blocks {
    int thick_start, thick_end;  // 0-based, half-open
    std::vector<int> sizes, starts;
};
Blocks bedBlocks(const Domain& d);

void writeBroadPeak(const std::string& path, const std::string& name, const std::vector<Domain>& domains, int threads);
void writeGappedPeak(const std::string& path, const std::string& name, const std::vector<Domain>& domains, int threads);
void writeDomainTable(const std::string& path, const std::string& name, const std::vector<Domain>& domains,
                      const HeaderLines& header, const HeaderContigs& contigs, int threads);

#endif
