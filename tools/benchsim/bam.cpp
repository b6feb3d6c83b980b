// Paired reads as BAM through htslib.
#include <htslib/sam.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "output.h"

namespace {

// One alignment record to be. The fragment is an index into the fragment list, from which the
// mate's position and the template length are worked out again when writing.
struct Mate {
    int contig;
    int64_t pos;
    uint32_t fragment;
    bool first;
    bool left;  // the forward mate, at the fragment's start
};

// One deleter with an overload per htslib type, so each handle is released by its own function on
// every path, exceptions included.
struct HtsCloser {
    void operator()(htsFile* f) const { hts_close(f); }
    void operator()(sam_hdr_t* h) const { sam_hdr_destroy(h); }
    void operator()(bam1_t* b) const { bam_destroy1(b); }
};

}  // namespace

void writeReadsBam(const std::string& path, const BenchSettings& s, const std::vector<Fragment>& fragments)
{
    // Each fragment's first mate is on its read strand at its 5' end, the
    // second at the other end on the other strand.
    std::vector<Mate> mates;
    mates.reserve(2 * fragments.size());
    for (uint32_t i = 0; i < fragments.size(); i++) {
        const Fragment& f = fragments[i];
        // With start 1000, end 1200 and reads of 100, left is 1000 and right is 1100. A reverse
        // fragment has its first mate at 1100 and its second at 1000.
        int64_t left = f.start, right = f.end - s.read_length;
        mates.push_back(Mate{f.contig, f.reverse ? right : left, i, true, !f.reverse});
        mates.push_back(Mate{f.contig, f.reverse ? left : right, i, false, f.reverse});
    }
    // Contig index and position give the coordinate order that the header declares. Fragment
    // number and then first mate break ties, so no two records compare equal and the output
    // doesn't depend on how std::sort treats equals.
    std::sort(mates.begin(), mates.end(), [](const Mate& a, const Mate& b) {
        if (a.contig != b.contig) return a.contig < b.contig;
        if (a.pos != b.pos) return a.pos < b.pos;
        return a.fragment != b.fragment ? a.fragment < b.fragment : a.first > b.first;
    });

    // The @SQ lines follow the order of s.contigs, so a contig's index there is also its reference
    // id in the records.
    std::string text = "@HD\tVN:1.6\tSO:coordinate\n";
    for (const Contig& c : s.contigs) text += "@SQ\tSN:" + c.name + "\tLN:" + std::to_string(c.length) + "\n";
    std::unique_ptr<sam_hdr_t, HtsCloser> header(sam_hdr_parse(text.size(), text.c_str()));
    std::unique_ptr<htsFile, HtsCloser> out(hts_open(path.c_str(), "wb"));
    if (!header || !out) throw std::runtime_error("cannot create " + path);
    hts_set_threads(out.get(), 4);
    if (sam_hdr_write(out.get(), header.get()) < 0) throw std::runtime_error("cannot write " + path);
    std::unique_ptr<bam1_t, HtsCloser> record(bam_init1());
    uint32_t cigar = bam_cigar_gen(static_cast<uint32_t>(s.read_length), BAM_CMATCH);
    for (const Mate& m : mates) {
        const Fragment& f = fragments[m.fragment];
        int64_t mate_pos = m.left ? f.end - s.read_length : f.start;
        int64_t length = f.end - f.start;
        // The left mate is forward and its partner reverse, and the other way round. A first mate
        // on the left gets 1 + 2 + 64 + 32 = 99, its partner 1 + 2 + 128 + 16 = 147.
        uint16_t flag = BAM_FPAIRED | BAM_FPROPER_PAIR | (m.first ? BAM_FREAD1 : BAM_FREAD2) |
                        (m.left ? BAM_FMREVERSE : BAM_FREVERSE);
        std::string name = "f" + std::to_string(m.fragment + 1);
        // The template length is positive for the left mate and negative for the right one.
        // Sequence length 0 stores neither bases nor qualities.
        if (bam_set1(record.get(), name.size(), name.c_str(), flag, m.contig, m.pos, 60, 1, &cigar, m.contig, mate_pos,
                     m.left ? length : -length, 0, nullptr, nullptr, 0) < 0 ||
            sam_write1(out.get(), header.get(), record.get()) < 0)
            throw std::runtime_error("cannot write " + path);
    }
    // Closing writes out what is still buffered and can fail. The handle is released from its
    // owner so that the result can be checked and the file isn't closed twice.
    if (hts_close(out.release()) != 0) throw std::runtime_error("cannot write " + path);
}
