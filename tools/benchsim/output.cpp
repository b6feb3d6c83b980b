/*
 * Writes the reads and the truth table as tab-separated text. Both writers append to a LineWriter,
 * which passes whole lines on to a File in pieces of about 1 MiB. Each writer must end with
 * close(): it flushes the last partial piece and reports a failed close as an exception, and no
 * destructor does either.
 */
#include "output.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

struct File {
    explicit File(const std::string& path) : path_(path), f_(std::fopen(path.c_str(), "w"))
    {
        if (f_ == nullptr) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    }
    ~File()
    {
        // Reached with an open handle when an exception unwinds before close(); a destructor must
        // not throw, so the result of fclose is dropped.
        if (f_ != nullptr) std::fclose(f_);
    }
    void write(const char* data, size_t n)
    {
        if (std::fwrite(data, 1, n, f_) != n) throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
    }
    void close()
    {
        FILE* f = f_;
        // Cleared before fclose, so that if the throw below fires, the destructor does not close
        // the handle a second time.
        f_ = nullptr;
        if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
    }

private:
    std::string path_;
    FILE* f_;
};

// Lines gathered in a buffer and written in large pieces.
class LineWriter {
public:
    explicit LineWriter(const std::string& path) : file_(path) { buffer_.reserve(CHUNK + 1024); }
    LineWriter& text(const std::string& s) { buffer_ += s; return *this; }
    LineWriter& text(char c) { buffer_ += c; return *this; }
    template <typename Number>
    LineWriter& number(Number n)
    {
        char digits[32];
        // 32 characters are enough: the longest int64_t takes 20 with its sign, so the error code
        // needs no check.
        std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, n);
        buffer_.append(digits, r.ptr);
        return *this;
    }
    void endLine()
    {
        buffer_ += '\n';
        if (buffer_.size() >= CHUNK) flush();
    }
    void close()
    {
        flush();
        file_.close();
    }

private:
    static constexpr size_t CHUNK = 1 << 20;
    void flush()
    {
        file_.write(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
    File file_;
    std::string buffer_;
};

}  // namespace

void writeReadsBed(const std::string& path, const BenchSettings& s, std::vector<Fragment> reads)
{
    for (Fragment& r : reads) {  // the fragment becomes its read
        if (r.reverse) r.start = r.end - s.read_length;
        else r.end = r.start + s.read_length;
    }
    // Sorted after the trimming, which moves reverse reads: a reverse fragment 1000-1250 becomes
    // the read 1150-1250 at length 100. Reads that tie on contig, start and strand print the same
    // line, so an unstable sort cannot change the file.
    std::sort(reads.begin(), reads.end(), [](const Fragment& a, const Fragment& b) {
        if (a.contig != b.contig) return a.contig < b.contig;
        return a.start != b.start ? a.start < b.start : a.reverse < b.reverse;
    });
    LineWriter out(path);
    for (const Fragment& r : reads) {
        out.text(s.contigs[static_cast<size_t>(r.contig)].name).text('\t').number(r.start).text('\t').number(r.end);
        out.text("\t.\t0\t").text(r.reverse ? '-' : '+').endLine();
    }
    out.close();
}

void writeTruth(const std::string& path, const BenchSettings& s, const Plan& plan)
{
    LineWriter out(path);
    out.text("#chrom\tstart\tend\tkind\tstrength\tthird\tcentre\tfragments").endLine();
    for (const Feature& f : plan.features) {
        char strength[32];
        std::snprintf(strength, sizeof strength, "%.3f", f.strength);
        out.text(s.contigs[static_cast<size_t>(f.contig)].name).text('\t').number(f.start).text('\t').number(f.end);
        out.text('\t').text(kindName(f.kind)).text('\t').text(strength).text('\t').number(f.third);
        out.text('\t').number(f.centre).text('\t').number(f.fragments).endLine();
    }
    out.close();
}
