#include "peak_files.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "failure.h"
#include "prepared.h"

namespace {

class Output {
public:
    explicit Output(const std::string& path) : path_(path), f_(std::fopen(path.c_str(), "w"))
    {
        if (f_ == nullptr) throw CallError("cannot write " + path + ": " + std::strerror(errno));
    }
    ~Output()
    {
        if (f_ != nullptr) std::fclose(f_);
    }
    FILE* get() { return f_; }
    void close()
    {
        bool failed = std::ferror(f_) != 0;
        failed = std::fclose(f_) != 0 || failed;
        f_ = nullptr;
        if (failed) throw CallError("cannot write " + path_ + ": " + std::strerror(errno));
    }

private:
    std::string path_;
    FILE* f_;
};

double minusLog10(double log10_value) { return log10_value == 0 ? 0 : -log10_value; }

int scoreColumn(const Score& s) { return static_cast<int>(std::min(1000.0, std::floor(10 * minusLog10(s.log10_q)))); }

std::string peakName(const std::string& name, size_t index) { return name + "_peak_" + std::to_string(index + 1); }

}  // namespace

void writeNarrowPeak(const std::string& path, const std::string& name, const std::vector<Call>& peaks)
{
    Output out(path);
    for (size_t i = 0; i < peaks.size(); i++) {
        const Call& p = peaks[i];
        std::fprintf(out.get(), "%s\t%d\t%d\t%s\t%d\t.\t%.5g\t%.5g\t%.5g\t%d\n", p.contig->c_str(), p.evidence.start,
                     p.evidence.stop + 1, peakName(name, i).c_str(), scoreColumn(p.score), p.score.enrichment,
                     minusLog10(p.score.log10_p), minusLog10(p.score.log10_q), p.evidence.summit - p.evidence.start);
    }
    out.close();
}

void writeSummits(const std::string& path, const std::string& name, const std::vector<Call>& peaks)
{
    Output out(path);
    for (size_t i = 0; i < peaks.size(); i++) {
        const Call& p = peaks[i];
        std::fprintf(out.get(), "%s\t%d\t%d\t%s\t%.5g\n", p.contig->c_str(), p.evidence.summit, p.evidence.summit + 1,
                     peakName(name, i).c_str(), minusLog10(p.score.log10_q));
    }
    out.close();
}

void writePeakTable(const std::string& path, const std::string& name, const std::vector<Call>& peaks,
                    const HeaderLines& header)
{
    Output out(path);
    for (const auto& [key, value] : header) std::fprintf(out.get(), "# %s\t%s\n", key.c_str(), escapedValue(value).c_str());
    std::fputs("contig\tstart\tend\tname\tscore\tfold_enrichment\tminus_log10_p\tminus_log10_q\tsummit\t"
               "chip_fragments\tforward\treverse\texpected\tlocal_control\tsummit_height\n",
               out.get());
    for (size_t i = 0; i < peaks.size(); i++) {
        const Call& p = peaks[i];
        const Evidence& e = p.evidence;
        std::fprintf(out.get(), "%s\t%d\t%d\t%s\t%d\t%.5g\t%.5g\t%.5g\t%d\t%lld\t%lld\t%lld\t%.5g\t%.5g\t%lld\n",
                     p.contig->c_str(), e.start, e.stop + 1, peakName(name, i).c_str(), scoreColumn(p.score),
                     p.score.enrichment, minusLog10(p.score.log10_p), minusLog10(p.score.log10_q), e.summit,
                     static_cast<long long>(e.chip), static_cast<long long>(e.forward),
                     static_cast<long long>(e.reverse), p.score.lambda, e.control,
                     static_cast<long long>(e.summit_height));
    }
    out.close();
}
