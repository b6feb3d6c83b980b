// A line is "name sequence match-code exact one-error two-error genome-file
// position strand".  The engine reads only the sequence, position and strand,
// and places a reverse read's fragment at position + L − fragment length, L
// being the length of the sequence field as it took it (at most 98
// characters).  Every read is therefore written as its 5' base: a one-base
// sequence at the read's first base when forward and at its last base when
// reverse.  The start then comes out right for reads of any length, and the
// files stay small and quick to parse.
#include "readfiles.h"

#include <cstring>

const char* const DROP_NAMES[N_DROPS] = {"unmapped", "secondary_or_supplementary", "qc_fail", "low_mapq",
                                         "unnumbered_chromosome", "not_in_genome", "beyond_chromosome_end"};

int64_t SampleCounts::totalKept() const
{
    int64_t total = 0;
    for (int64_t k : kept) total += k;
    return total;
}

ReadFiles::ReadFiles(const std::string& dir, const Genome& genome, int first, int last, int fragment_length,
                     bool keep_fragments)
    : genome_(genome), first_(first), last_(last), fragment_length_(fragment_length),
      keep_fragments_(keep_fragments)
{
    for (int c = first_; c <= last_; c++) {
        std::string name = chromName(c);
        files_[c] = std::make_unique<OutFile>(dir + "/" + name + ".txt", 1 << 16);
        lines_[c] = std::make_unique<LineBuffer>(files_[c]->get());
        tail_[c] = "\tU0\t1\t0\t0\t" + name + ".fa\t";
    }
}

void ReadFiles::add(int cnum, int64_t pos, int64_t span, bool reverse)
{
    if (cnum < first_ || cnum > last_ || !genome_.has(cnum)) return drop(DROP_NOT_IN_GENOME);
    // Positions are 32-bit in the engine: the read's end must be one too.
    if (pos >= genome_.size[cnum] || pos + span > INT32_MAX) return drop(DROP_BEYOND_END);
    writeRead(cnum, reverse ? pos + span - 1 : pos, reverse);
    if (keep_fragments_) fragments_[cnum].push_back(static_cast<int32_t>(reverse ? pos + span - fragment_length_ : pos));
}

void ReadFiles::addFragment(int cnum, int64_t start, int64_t length)
{
    if (cnum < first_ || cnum > last_ || !genome_.has(cnum)) return drop(DROP_NOT_IN_GENOME);
    if (start >= genome_.size[cnum] || start + length > INT32_MAX) return drop(DROP_BEYOND_END);
    writeRead(cnum, start, false);
    if (keep_fragments_) {
        fragments_[cnum].push_back(static_cast<int32_t>(start));
        fragment_ends_[cnum].push_back(static_cast<int32_t>(start + length));
    }
}

void ReadFiles::writeRead(int cnum, int64_t five_prime, bool reverse)
{
    LineBuffer& out = *lines_[cnum];
    char* p = out.room();
    std::memcpy(p, ">r\tN", 4);
    p += 4;
    const std::string& tail = tail_[cnum];
    std::memcpy(p, tail.data(), tail.size());
    p += tail.size();
    p = putInt(p, five_prime);
    *p++ = '\t';
    *p++ = reverse ? 'R' : 'F';
    *p++ = '\n';
    out.wrote(p);
    counts.kept[cnum]++;
}

void ReadFiles::close()
{
    for (int c = first_; c <= last_; c++) {
        lines_[c]->flush();
        files_[c]->close();
    }
}
