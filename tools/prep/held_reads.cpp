/*
 * Packs 5' ends into blocks of sorted gaps and unpacks them again. Ends gather in a strand's open
 * list, which is packed each time it fills and once more by seal; reading back looks at packed
 * blocks alone, so seal must come before reads or ends.
 */
#include "held_reads.h"

#include <algorithm>
#include <cstring>

#include "radix_sort.h"

HeldReads::HeldReads(std::vector<int64_t> contig_lengths) : contigs_(contig_lengths.size())
{
    for (size_t c = 0; c < contigs_.size(); c++) contigs_[c].length = contig_lengths[c];
}

// Takes at most BLOCK ends, which the scratch buffer relies on, and none below 0. An empty list
// adds no block.
void HeldReads::pack(Strand& s)
{
    std::vector<int32_t>& v = s.open;
    if (v.empty()) return;
    if (!std::is_sorted(v.begin(), v.end())) radix::sortInts(v);
    uint8_t scratch[BLOCK * 5];  // at most 5 bytes a gap of 31 bits
    uint8_t* p = scratch;
    uint32_t last = 0;
    for (int32_t x : v) {
        uint32_t gap = static_cast<uint32_t>(x) - last;
        last = static_cast<uint32_t>(x);
        // Seven bits a byte, the high bit meaning more follow: a gap of 300 becomes 0xAC, 0x02,
        // read back as 44 + (2 << 7).
        while (gap >= 0x80) {
            *p++ = static_cast<uint8_t>(gap | 0x80);
            gap >>= 7;
        }
        *p++ = static_cast<uint8_t>(gap);
    }
    Block b;
    b.count = static_cast<uint32_t>(v.size());
    const size_t size = static_cast<size_t>(p - scratch);
    b.bytes.reset(new uint8_t[size]);
    std::memcpy(b.bytes.get(), scratch, size);
    s.blocks.push_back(std::move(b));
    v.clear();
}

void HeldReads::unpack(const Strand& s, std::vector<int32_t>& out)
{
    size_t total = 0;
    for (const Block& b : s.blocks) total += b.count;
    out.resize(total);
    int32_t* to = out.data();
    for (const Block& b : s.blocks) {
        const uint8_t* p = b.bytes.get();
        // Each block starts again from 0, so it unpacks without the one before it.
        uint32_t value = 0;
        for (uint32_t i = 0; i < b.count; i++) {
            uint32_t gap = 0;
            for (int shift = 0;; shift += 7) {
                const uint8_t byte = *p++;
                gap |= static_cast<uint32_t>(byte & 0x7f) << shift;
                if (byte < 0x80) break;
            }
            value += gap;
            *to++ = static_cast<int32_t>(value);
        }
    }
    // Blocks are sorted each; input in position order leaves them in order.
    if (s.blocks.size() > 1 && !std::is_sorted(out.begin(), out.end())) radix::sortInts(out);
}

void HeldReads::seal()
{
    for (Contig& c : contigs_)
        for (Strand& s : c.strands) {
            pack(s);
            // Packing empties the list but keeps its memory for the next block; none follows now.
            s.open.shrink_to_fit();
        }
}

int64_t HeldReads::reads(size_t contig) const
{
    int64_t n = 0;
    for (const Strand& s : contigs_[contig].strands)
        for (const Block& b : s.blocks) n += b.count;
    return n;
}

StrandEnds HeldReads::ends(size_t contig) const
{
    const Contig& c = contigs_[contig];
    StrandEnds e;
    e.length = c.length;
    unpack(c.strands[0], e.forward);
    unpack(c.strands[1], e.reverse);
    return e;
}

void HeldReads::release(size_t contig)
{
    // The contig's length stays, and reads gives 0 from here on.
    for (Strand& s : contigs_[contig].strands) s = Strand();
}
