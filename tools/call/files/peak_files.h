// The result files: NAME_peaks.narrowPeak and NAME_summits.bed (position
// order) and NAME_peaks.tsv (every reported region, all columns, after '#'
// lines describing the run).
#ifndef BRENVIK_CALL_PEAK_FILES_H
#define BRENVIK_CALL_PEAK_FILES_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "evidence.h"
#include "outfile.h"
#include "significance.h"

struct Call {
    const std::string* contig;
    Evidence evidence;
    Score score;
};

struct PeakIdr {
    double local = 1, global = 1;
};

using HeaderLines = std::vector<std::pair<std::string, std::string>>;
// The genome's contigs and lengths, one "# contig <tab> name <tab> length" line each.
using HeaderContigs = std::vector<std::pair<std::string, int64_t>>;
// The '#' lines that open a table of results: the header's, then the contigs'.
void writeTableHeader(OutFile& out, const HeaderLines& header, const HeaderContigs& contigs);

// Each formats its lines on up to `threads` threads; the bytes do not depend on it.
void writeNarrowPeak(const std::string& path, const std::string& name, const std::vector<Call>& peaks, int threads);
void writeSummits(const std::string& path, const std::string& name, const std::vector<Call>& peaks, int threads);
// With `idr` (one per peak), the local and global IDR as the last two columns.
void writePeakTable(const std::string& path, const std::string& name, const std::vector<Call>& peaks,
                    const HeaderLines& header, const HeaderContigs& contigs, int threads,
                    const std::vector<PeakIdr>* idr = nullptr);

#endif
