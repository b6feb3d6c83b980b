/*
 * Turns a simulated data set into four files: the reads go through zlib line by line, the two
 * small tables are built whole in memory first. Reads and peaks hold chromosome indexes, so the
 * settings must be those the data was simulated with. A failure throws and leaves files already
 * written in place.
 */
#include "output.h"

#include <zlib.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

void writeReads(const std::string& path, const SimSettings& s, const std::vector<SimRead>& reads)
{
    gzFile out = gzopen(path.c_str(), "wb6");
    if (out == nullptr) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    gzbuffer(out, 1 << 17);
    bool ok = true;
    // gzprintf stands before `&& ok`, so one failure keeps ok false while the remaining reads are
    // still tried.
    for (const SimRead& r : reads)
        ok = gzprintf(out, "%s\t%" PRId64 "\t%" PRId64 "\t.\t0\t%c\n", s.chroms[static_cast<size_t>(r.chrom)].name.c_str(),
                      r.start, r.end, r.reverse ? '-' : '+') > 0 && ok;
    // Closing comes first in the test: it flushes what zlib still holds, and frees the handle even
    // when a write failed.
    if (gzclose(out) != Z_OK || !ok) throw std::runtime_error("cannot write " + path);
}

void writeText(const std::string& path, const std::string& text)
{
    FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace

void writeSimData(const std::string& dir, const SimSettings& s, const SimData& data)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::runtime_error("cannot create " + dir + ": " + ec.message());
    writeReads(dir + "/chip.bed.gz", s, data.chip);
    writeReads(dir + "/control.bed.gz", s, data.control);
    std::string truth, sizes;
    for (size_t i = 0; i < data.peaks.size(); i++) {
        const SimPeak& p = data.peaks[i];
        // Numbering runs on across chromosomes, from planted_1 for index 0; the fifth column holds
        // the fragment count.
        truth += s.chroms[static_cast<size_t>(p.chrom)].name + "\t" + std::to_string(p.start) + "\t" +
                 std::to_string(p.end) + "\tplanted_" + std::to_string(i + 1) + "\t" + std::to_string(p.fragments) + "\n";
    }
    for (const SimChrom& c : s.chroms) sizes += c.name + "\t" + std::to_string(c.size) + "\n";
    writeText(dir + "/truth.bed", truth);
    writeText(dir + "/genome.chrom.sizes", sizes);
}
