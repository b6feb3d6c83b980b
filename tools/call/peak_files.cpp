/*
 * Writes called peaks to tab-separated text: two header-less BED-like files and a wider table with
 * its own header. Each writer opens an Output, hands writeLines a callback that formats one peak,
 * and ends with close(), which is where write errors surface as a CallError. Peak names come from
 * the position in the vector, so passing the same vector and name to the three writers gives a
 * peak the same name in each file.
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
#include "prepared.h"
#include "text.h"

namespace {

class Output {
public:
    explicit Output(const std::string& path) : path_(path), f_(std::fopen(path.c_str(), "w"))
    {
        if (f_ == nullptr) throw CallError("cannot write " + path + ": " + std::strerror(errno));
    }
    ~Output()
    {
        // Reached with an open file only when an exception skipped close(); the result is ignored
        // because a destructor must not throw here.
        if (f_ != nullptr) std::fclose(f_);
    }
    FILE* get() { return f_; }
    void close()
    {
        // The error flag is read first, as the stream is gone after fclose. fclose stands left of
        // the || so that it runs even after an earlier failure, and it can itself fail while
        // flushing the last buffer.
        bool failed = std::ferror(f_) != 0;
        failed = std::fclose(f_) != 0 || failed;
        // Cleared before the throw, or the destructor would close the same stream twice.
        f_ = nullptr;
        if (failed) throw CallError("cannot write " + path_ + ": " + std::strerror(errno));
    }

private:
    std::string path_;
    FILE* f_;
};

// A log10 of 0 (a probability of 1) is returned as plain 0, since negating it would print as -0.
double minusLog10(double log10_value) { return log10_value == 0 ? 0 : -log10_value; }

// Numbers are written in full, so a reader of the files sees what was computed.
std::string number(double value) { return shortestNumber(value); }

// Ten times the -log10 q, rounded down and capped: a log10_q of -3.27 gives 32, and -100 or lower
// gives 1000. The cap is applied before the cast, so an infinite value never reaches the int
// conversion.
int scoreColumn(const Score& s) { return static_cast<int>(std::min(1000.0, std::floor(10 * minusLog10(s.log10_q)))); }

std::string peakName(const std::string& name, size_t index) { return name + "_peak_" + std::to_string(index + 1); }

__attribute__((format(printf, 2, 3))) void appendf(std::string& text, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) throw CallError("cannot format a line of the results");
    // vsnprintf returns the full length without the terminator, so 511 characters still fit and
    // 512 do not.
    if (static_cast<size_t>(n) < sizeof line) {
        text.append(line, static_cast<size_t>(n));
        return;
    }
    const size_t at = text.size();  // a long contig name: formatted again in place
    // One byte beyond the text for the terminator vsnprintf writes; the last resize drops it
    // again. The arguments need a fresh va_start because the first pass used them up.
    text.resize(at + static_cast<size_t>(n) + 1);
    va_start(args, format);
    std::vsnprintf(&text[at], static_cast<size_t>(n) + 1, format, args);
    va_end(args);
    text.resize(at + static_cast<size_t>(n));
}

// The lines of items 0 .. n - 1, formatted side by side in chunks and
// written in order.
void writeLines(Output& out, size_t n, int threads, const std::function<void(std::string&, size_t)>& line)
{
    // One string per chunk, so threads never append to the same one. It is sized from the same n
    // and threads that forChunks gets, as c indexes it, and `line` must bear being called from
    // several threads at once.
    std::vector<std::string> texts(chunksOf(n, threads));
    forChunks(n, threads, [&](size_t c, size_t first, size_t last) {
        for (size_t i = first; i < last; i++) line(texts[c], i);
    });
    for (const std::string& text : texts) std::fwrite(text.data(), 1, text.size(), out.get());
}

}  // namespace

void writeNarrowPeak(const std::string& path, const std::string& name, const std::vector<Call>& peaks, int threads)
{
    Output out(path);
    writeLines(out, peaks.size(), threads, [&](std::string& text, size_t i) {
        const Call& p = peaks[i];
        // Stops are inclusive while the end column is exclusive, hence the + 1; the last column is
        // the summit's offset from the start. A peak at 100 to 199 with its summit at 150 is
        // written as 100, 200 and 50.
        appendf(text, "%s\t%d\t%d\t%s\t%d\t.\t%s\t%s\t%s\t%d\n", p.contig->c_str(), p.evidence.peak_start,
                p.evidence.peak_stop + 1, peakName(name, i).c_str(), scoreColumn(p.score), number(p.score.enrichment).c_str(),
                number(minusLog10(p.score.log10_p)).c_str(), number(minusLog10(p.score.log10_q)).c_str(),
                p.evidence.summit - p.evidence.peak_start);
    });
    out.close();
}

void writeSummits(const std::string& path, const std::string& name, const std::vector<Call>& peaks, int threads)
{
    Output out(path);
    writeLines(out, peaks.size(), threads, [&](std::string& text, size_t i) {
        const Call& p = peaks[i];
        appendf(text, "%s\t%d\t%d\t%s\t%s\n", p.contig->c_str(), p.evidence.summit, p.evidence.summit + 1,
                peakName(name, i).c_str(), number(minusLog10(p.score.log10_q)).c_str());
    });
    out.close();
}

void writePeakTable(const std::string& path, const std::string& name, const std::vector<Call>& peaks,
                    const HeaderLines& header, const HeaderContigs& contigs, int threads)
{
    Output out(path);
    for (const auto& [key, value] : header) std::fprintf(out.get(), "# %s\t%s\n", key.c_str(), escapedValue(value).c_str());
    for (const auto& [contig, length] : contigs)
        std::fprintf(out.get(), "# contig\t%s\t%lld\n", escapedValue(contig).c_str(), static_cast<long long>(length));
    // These 15 names must keep the order of the format string below. Unlike in the narrowPeak
    // file, the summit here is a position on the contig, not an offset.
    std::fputs("contig\tstart\tend\tname\tscore\tfold_enrichment\tminus_log10_p\tminus_log10_q\tsummit\t"
               "chip_fragments\tforward\treverse\texpected\tlocal_control\tsummit_height\n",
               out.get());
    writeLines(out, peaks.size(), threads, [&](std::string& text, size_t i) {
        const Call& p = peaks[i];
        const Evidence& e = p.evidence;
        appendf(text, "%s\t%d\t%d\t%s\t%d\t%s\t%s\t%s\t%d\t%lld\t%lld\t%lld\t%s\t%s\t%lld\n",
                p.contig->c_str(), e.peak_start, e.peak_stop + 1, peakName(name, i).c_str(), scoreColumn(p.score),
                number(p.score.enrichment).c_str(), number(minusLog10(p.score.log10_p)).c_str(),
                number(minusLog10(p.score.log10_q)).c_str(), e.summit, static_cast<long long>(e.chip),
                static_cast<long long>(e.forward), static_cast<long long>(e.reverse), number(p.score.lambda).c_str(),
                number(e.control).c_str(), static_cast<long long>(e.summit_height));
    });
    out.close();
}
