// A line is "name sequence match-code exact one-error two-error genome-file
// position strand".  The engine reads only the sequence, position and strand,
// and places a reverse read's fragment at position + L − fragment length, L
// being the length of the sequence field as it took it (at most 98
// characters).  Every read is therefore written as its 5' base: a one-base
// sequence at the read's first base when forward and at its last base when
// reverse.  The start then comes out right for reads of any length, and the
// files stay small and quick to parse.
#include "readfiles.h"

#include <algorithm>
#include <cstring>

#include "insertions.h"
#include "layout.h"
#include "read_record.h"
#include "text.h"

const char* const DROP_NAMES[N_DROPS] = {"unmapped", "secondary_or_supplementary", "qc_fail", "low_mapq",
                                         "not_in_genome", "beyond_contig_end", "blacklist", "unmappable"};

int64_t SampleCounts::totalKept() const
{
    int64_t total = 0;
    for (int64_t k : kept) total += k;
    return total;
}

int64_t SampleCounts::totalDropped() const
{
    int64_t total = 0;
    for (int64_t d : dropped) total += d;
    return total;
}

namespace {

std::vector<std::string> readPaths(const std::string& dir, const Genome& genome)
{
    std::vector<std::string> paths;
    for (const Contig& c : genome.contigs()) paths.push_back(dir + "/" + c.stem + layout::READS_SUFFIX);
    return paths;
}

std::vector<int64_t> lengthsOf(const Genome& genome)
{
    std::vector<int64_t> lengths;
    for (const Contig& c : genome.contigs()) lengths.push_back(c.length);
    return lengths;
}

}  // namespace

ReadFiles::ReadFiles(const std::string& dir, const Genome& genome, bool keep_fragments, const Regions* blacklist,
                     const Regions* mappable, ReadsKept kept)
    : genome_(genome), blacklist_(blacklist), mappable_(mappable),
      held_(keep_fragments || kept.hand_over ? std::make_shared<HeldReads>(lengthsOf(genome)) : nullptr),
      hand_over_(kept.hand_over),
      fragments_(keep_fragments ? std::make_shared<HeldFragments>(lengthsOf(genome)) : nullptr)
{
    if (kept.files) files_.emplace(readPaths(dir, genome));
    counts.kept.assign(genome.size(), 0);
    if (kept.files)
        for (const Contig& c : genome.contigs()) tail_.push_back("\tU0\t1\t0\t0\t" + c.stem + ".fa\t");
}

void ReadFiles::recordDrop(Drop reason) { record_->drop(reason); }

void ReadFiles::dropOutside(std::string_view contig_name)
{
    if (record_ != nullptr) record_->dropOutside(contig_name);
    countDrop(DROP_NOT_IN_GENOME);
    auto it = counts.outside.find(contig_name);
    if (it == counts.outside.end()) it = counts.outside.emplace(std::string(contig_name), 0).first;
    it->second++;
}

bool ReadFiles::inside(const std::vector<Interval>& list, int64_t pos)
{
    auto after = std::upper_bound(list.begin(), list.end(), pos,
                                  [](int64_t x, const Interval& r) { return x < r.start; });
    return after != list.begin() && std::prev(after)->end > pos;
}

bool ReadFiles::keeps(size_t c, int64_t pos, int64_t span, int64_t five_prime)
{
    // Positions are 32-bit in the engine: the read's end must be one too.
    if (pos >= genome_[c].length || pos + span > INT32_MAX) {
        if (counts.first_past_end.contig < 0) counts.first_past_end = PastEnd{static_cast<int>(c), pos, pos + span};
        countDrop(DROP_BEYOND_END);
        return false;
    }
    if (blacklist_ != nullptr && !(*blacklist_)[c].empty() && inside((*blacklist_)[c], five_prime)) {
        countDrop(DROP_BLACKLIST);
        return false;
    }
    if (mappable_ != nullptr && !inside((*mappable_)[c], five_prime)) {  // no read can map there
        countDrop(DROP_UNMAPPABLE);
        return false;
    }
    return true;
}

void ReadFiles::add(int contig, int64_t pos, int64_t span, bool reverse)
{
    if (record_ != nullptr) record_->read(contig, pos, span, reverse);
    size_t c = static_cast<size_t>(contig);
    if (insertion_window_ > 0) {
        if (inHalf()) addInsertion(c, insertionSite(pos, span, reverse), reverse);
        return;
    }
    int64_t five_prime = reverse ? pos + span - 1 : pos;
    pace();
    if (!keeps(c, pos, span, five_prime) || !inHalf()) return;
    writeRead(c, five_prime, reverse);
    read_lengths_.add(span);
}

// A pseudo-read of one base at the window's edge, kept inside the contig.
void ReadFiles::addInsertion(size_t c, int64_t site, bool reverse)
{
    int64_t five_prime = std::clamp<int64_t>(windowFivePrime(site, insertion_window_, reverse), 0, genome_[c].length - 1);
    pace();
    if (!keeps(c, five_prime, 1, five_prime)) return;
    writeRead(c, five_prime, reverse);
    read_lengths_.add(1);
}

void ReadFiles::addFragment(int contig, int64_t start, int64_t length)
{
    if (record_ != nullptr) record_->fragment(contig, start, length);
    size_t c = static_cast<size_t>(contig);
    if (insertion_window_ > 0) {  // both ends of the fragment, in the same half of a split
        if (!inHalf()) return;
        fragment_lengths.add(length);
        addInsertion(c, insertionSite(start, 1, false), false);
        addInsertion(c, insertionSite(start, length, true), true);
        return;
    }
    pace();
    if (!keeps(c, start, length, start) || !inHalf()) return;
    fragment_lengths.add(length);
    writeRead(c, start, false);
    if (fragments_) fragments_->add(c, static_cast<int32_t>(start), static_cast<int32_t>(start + length));
}

bool ReadFiles::inHalf()
{
    if (half_ < 0) return true;
    uint64_t x = split_seed_ + 0x9e3779b97f4a7c15ULL * ++split_place_;  // splitmix64 of the read's place
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return static_cast<int>(x >> 63) == half_;
}

void ReadFiles::writeRead(size_t c, int64_t five_prime, bool reverse)
{
    counts.kept[c]++;
    if (held_) held_->add(c, static_cast<int32_t>(five_prime), reverse);
    if (!files_) return;
    char* p = files_->room(c);
    std::memcpy(p, ">r\tN", 4);
    p += 4;
    const std::string& tail = tail_[c];
    std::memcpy(p, tail.data(), tail.size());
    p += tail.size();
    p = putInt(p, five_prime);
    *p++ = '\t';
    *p++ = reverse ? 'R' : 'F';
    *p++ = '\n';
    files_->wrote(c, p);
}

FragmentBounds ReadFiles::takeFragments(size_t c, int fragment_length)
{
    FragmentBounds f;
    if (fragments_ && !fragments_->empty(c)) f = fragments_->bounds(c);
    else f.starts = fragmentStarts(held_->ends(c), fragment_length);
    if (!hand_over_) {
        held_->release(c);
        if (fragments_) fragments_->release(c);
    }
    return f;
}

void ReadFiles::close()
{
    if (files_) files_->close();
    if (held_) held_->seal();
    if (fragments_) fragments_->seal();
}
