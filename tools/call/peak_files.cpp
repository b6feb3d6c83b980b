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
#include "prepared.h"
#include "result_lines.h"

namespace {

std::string peakName(const std::string& name, size_t index) { return name + "_peak_" + std::to_string(index + 1); }

}  // namespace

void writeNarrowPeak(const std::string& path, const std::string& name, const std::vector<Call>& peaks, int threads)
{
    Output out(path);
    writeLines(out, peaks.size(), threads, [&](std::string& text, size_t i) {
        const Call& p = peaks[i];
        appendf(text, "%s\t%d\t%d\t%s\t%d\t.\t%.5g\t%.5g\t%.5g\t%d\n", p.contig->c_str(), p.evidence.start,
                     p.evidence.stop + 1, peakName(name, i).c_str(), scoreColumn(p.score), p.score.enrichment,
                     minusLog10(p.score.log10_p), minusLog10(p.score.log10_q), p.evidence.summit - p.evidence.start);
    });
    out.close();
}

void writeSummits(const std::string& path, const std::string& name, const std::vector<Call>& peaks, int threads)
{
    Output out(path);
    writeLines(out, peaks.size(), threads, [&](std::string& text, size_t i) {
        const Call& p = peaks[i];
        appendf(text, "%s\t%d\t%d\t%s\t%.5g\n", p.contig->c_str(), p.evidence.summit, p.evidence.summit + 1,
                     peakName(name, i).c_str(), minusLog10(p.score.log10_q));
    });
    out.close();
}

void writePeakTable(const std::string& path, const std::string& name, const std::vector<Call>& peaks,
                    const HeaderLines& header, int threads)
{
    Output out(path);
    for (const auto& [key, value] : header) std::fprintf(out.get(), "# %s\t%s\n", key.c_str(), escapedValue(value).c_str());
    std::fputs("contig\tstart\tend\tname\tscore\tfold_enrichment\tminus_log10_p\tminus_log10_q\tsummit\t"
               "chip_fragments\tforward\treverse\texpected\tlocal_control\tsummit_height\n",
               out.get());
    writeLines(out, peaks.size(), threads, [&](std::string& text, size_t i) {
        const Call& p = peaks[i];
        const Evidence& e = p.evidence;
        appendf(text, "%s\t%d\t%d\t%s\t%d\t%.5g\t%.5g\t%.5g\t%d\t%lld\t%lld\t%lld\t%.5g\t%.5g\t%lld\n",
                     p.contig->c_str(), e.start, e.stop + 1, peakName(name, i).c_str(), scoreColumn(p.score),
                     p.score.enrichment, minusLog10(p.score.log10_p), minusLog10(p.score.log10_q), e.summit,
                     static_cast<long long>(e.chip), static_cast<long long>(e.forward),
                     static_cast<long long>(e.reverse), p.score.lambda, e.control,
                     static_cast<long long>(e.summit_height));
    });
    out.close();
}
