/*
 * Writes the called peaks as tab-separated text: two BED-style files and a wider table that opens
 * with '#' lines and a row of column names. Each writer opens an OutFile, gives writeLines a
 * lambda that turns peak i into one line, and closes the file at the end. The lambdas run on
 * several threads at once, so they just read the peaks and append to the string they are handed.
 * Names come from a peak's place in the vector, so a peak keeps its name across files when the
 * writers get the same vector in the same order.
 */
#include "peak_files.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <cstdarg>
#include <functional>

#include "chunks.h"
#include "failure.h"
#include "values.h"
#include "result_lines.h"

namespace {

// Counts from 1: index 0 with the name "run" gives "run_peak_1". It depends on nothing but its
// arguments, so any thread can build it.
std::string peakName(const std::string& name, size_t index) { return name + "_peak_" + std::to_string(index + 1); }

}  // namespace

void writeTableHeader(OutFile& out, const HeaderLines& header, const HeaderContigs& contigs)
{
    // Keys go out as they are while values are escaped, so a key must hold no tab or line break of
    // its own.
    for (const auto& [key, value] : header) std::fprintf(out.get(), "# %s\t%s\n", key.c_str(), escapedValue(value).c_str());
    for (const auto& [contig, length] : contigs)
        std::fprintf(out.get(), "# contig\t%s\t%lld\n", escapedValue(contig).c_str(), static_cast<long long>(length));
}

void writeNarrowPeak(const std::string& path, const std::string& name, const std::vector<Call>& peaks, int threads)
{
    OutFile out(path);
    writeLines(out, peaks.size(), threads, [&](std::string& text, size_t i) {
        const Call& p = peaks[i];
        // peak_stop is the last position inside the peak, BED's end the one after it, hence the +
        // 1. The last column is the summit's distance from the start: a peak from 100 to 299 with
        // its summit at 180 is written as 100, 300 and 80.
        appendf(text, "%s\t%d\t%d\t%s\t%d\t.\t%s\t%s\t%s\t%d\n", p.contig->c_str(), p.evidence.peak_start,
                p.evidence.peak_stop + 1, peakName(name, i).c_str(), scoreColumn(p.score), number(p.score.enrichment).c_str(),
                number(minusLog10(p.score.log10_p)).c_str(), number(minusLog10(p.score.log10_q)).c_str(),
                p.evidence.summit - p.evidence.peak_start);
    });
    out.close();
}

void writeSummits(const std::string& path, const std::string& name, const std::vector<Call>& peaks, int threads)
{
    OutFile out(path);
    writeLines(out, peaks.size(), threads, [&](std::string& text, size_t i) {
        const Call& p = peaks[i];
        // The summit as an interval one base wide. The fifth column is -log10 q itself, neither
        // multiplied by 10 nor capped like the BED score.
        appendf(text, "%s\t%d\t%d\t%s\t%s\n", p.contig->c_str(), p.evidence.summit, p.evidence.summit + 1,
                peakName(name, i).c_str(), number(minusLog10(p.score.log10_q)).c_str());
    });
    out.close();
}

void writePeakTable(const std::string& path, const std::string& name, const std::vector<Call>& peaks,
                    const HeaderLines& header, const HeaderContigs& contigs, int threads,
                    const std::vector<PeakIdr>* idr)
{
    OutFile out(path);
    writeTableHeader(out, header, contigs);
    std::fputs("contig\tstart\tend\tname\tscore\tfold_enrichment\tminus_log10_p\tminus_log10_q\tsummit\t"
               "chip_fragments\tforward\treverse\texpected\tlocal_control\tsummit_height",
               out.get());
    // The row of names above has no line end, so that the IDR columns can still join it.
    std::fputs(idr != nullptr ? "\tlocal_idr\tidr\n" : "\n", out.get());
    writeLines(out, peaks.size(), threads, [&](std::string& text, size_t i) {
        const Call& p = peaks[i];
        const Evidence& e = p.evidence;
        // Here the summit is a position on the contig, not a distance from the peak's start as in
        // the narrowPeak file.
        appendf(text, "%s\t%d\t%d\t%s\t%d\t%s\t%s\t%s\t%d\t%lld\t%lld\t%lld\t%s\t%s\t%lld",
                p.contig->c_str(), e.peak_start, e.peak_stop + 1, peakName(name, i).c_str(), scoreColumn(p.score),
                number(p.score.enrichment).c_str(), number(minusLog10(p.score.log10_p)).c_str(),
                number(minusLog10(p.score.log10_q)).c_str(), e.summit, static_cast<long long>(e.chip),
                static_cast<long long>(e.forward), static_cast<long long>(e.reverse), number(p.score.lambda).c_str(),
                number(e.control).c_str(), static_cast<long long>(e.summit_height));
        // Peak and IDR are matched by index, so idr needs an entry for every peak, in the same
        // order.
        if (idr != nullptr) appendf(text, "\t%s\t%s", number((*idr)[i].local).c_str(), number((*idr)[i].global).c_str());
        text += '\n';
    });
    out.close();
}
