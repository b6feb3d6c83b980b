// One sample's kept reads held in memory, by contig: each read's 5' end by
// strand, as the read files would list them.  The contig jobs of a call take
// them from here rather than parse the files back.  A contig's ends are
// held in sorted blocks of gaps, a byte or two a read at ChIP depths rather
// than four, so both samples of a deep library fit beside the call.
#ifndef BRENVIK_PREP_HELD_READS_H
#define BRENVIK_PREP_HELD_READS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fragment_length.h"

class HeldReads {
public:
    explicit HeldReads(std::vector<int64_t> contig_lengths);
    HeldReads(const HeldReads&) = delete;
    HeldReads& operator=(const HeldReads&) = delete;

    // A read of `contig` whose 5' base is `five_prime` (0 or more).
    void add(size_t contig, int32_t five_prime, bool reverse)
    {
        Strand& s = contigs_[contig].strands[reverse];
        s.open.push_back(five_prime);
        if (s.open.size() == BLOCK) pack(s);
    }
    // After the last read: every read is packed.  One contig may then be read
    // or released on each thread at a time.
    void seal();

    size_t contigs() const { return contigs_.size(); }
    int64_t reads(size_t contig) const;
    // The contig's 5' ends, each strand ascending.
    StrandEnds ends(size_t contig) const;
    void release(size_t contig);  // frees its reads

private:
    static constexpr size_t BLOCK = 16384;  // ends sorted and packed together
    struct Block {
        uint32_t count = 0;
        std::unique_ptr<uint8_t[]> bytes;  // the gaps from 0 up, 7 bits a byte, least first
    };
    struct Strand {
        std::vector<int32_t> open;  // not yet packed
        std::vector<Block> blocks;
    };
    struct Contig {
        int64_t length = 0;
        Strand strands[2];  // forward, reverse
    };
    static void pack(Strand& s);
    static void unpack(const Strand& s, std::vector<int32_t>& out);

    std::vector<Contig> contigs_;
};

#endif
