#include "bigwig_format.h"

#include <zlib.h>

#include <algorithm>
#include <numeric>

namespace bigwig {

namespace {

// The shape both trees share: ITEMS leaf items in nodes of at most
// TREE_FANOUT, each level above holding one item per node below, up to a
// single root.  Nodes are written root first, each level in order, every
// node but a level's last one full, so a node's place follows from its index.
struct TreeShape {
    std::vector<uint64_t> items;  // per level, leaves first
    explicit TreeShape(uint64_t leaf_items)
    {
        items.push_back(leaf_items);
        while (items.back() > TREE_FANOUT) items.push_back((items.back() + TREE_FANOUT - 1) / TREE_FANOUT);
    }
    uint64_t nodes(size_t level) const { return std::max<uint64_t>(1, (items[level] + TREE_FANOUT - 1) / TREE_FANOUT); }
    // Leaf items under one item of LEVEL.
    uint64_t span(size_t level) const
    {
        uint64_t s = 1;
        for (size_t k = 0; k < level; k++) s *= TREE_FANOUT;
        return s;
    }
};

// Writes the tree at OFFSET: ITEM(level, i, child_offset) appends item i of a
// level (child_offset: where the node it points to starts, for levels above
// the leaves); ITEM_BYTES(level) is the size of one item there.
template <typename Item, typename ItemBytes>
void writeTree(Bytes& out, const TreeShape& shape, uint64_t offset, Item item, ItemBytes item_bytes)
{
    const size_t top = shape.items.size() - 1;
    std::vector<uint64_t> level_start(shape.items.size());
    uint64_t at = offset;
    for (size_t k = top + 1; k-- > 0;) {
        level_start[k] = at;
        at += shape.nodes(k) * 4 + shape.items[k] * item_bytes(k);
    }
    for (size_t k = top + 1; k-- > 0;) {
        for (uint64_t node = 0; node < shape.nodes(k); node++) {
            uint64_t first = node * TREE_FANOUT, last = std::min<uint64_t>(first + TREE_FANOUT, shape.items[k]);
            out.put<uint8_t>(k == 0).put<uint8_t>(0).put<uint16_t>(static_cast<uint16_t>(last - first));
            for (uint64_t i = first; i < last; i++) {
                uint64_t child = k == 0 ? 0 : level_start[k - 1] + i * (4 + TREE_FANOUT * item_bytes(k - 1));
                item(k, i, child);
            }
        }
    }
}

}  // namespace

std::string nameTree(const std::vector<TrackContig>& contigs, uint64_t offset)
{
    std::vector<uint32_t> order(contigs.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return contigs[a].name < contigs[b].name; });
    size_t key_bytes = 1;
    for (const TrackContig& c : contigs) key_bytes = std::max(key_bytes, c.name.size());
    Bytes out;
    out.put(NAME_TREE_MAGIC).put(TREE_FANOUT).put(static_cast<uint32_t>(key_bytes)).put<uint32_t>(8);
    out.put<uint64_t>(contigs.size()).put<uint64_t>(0);
    const TreeShape shape(contigs.size());
    auto key = [&](uint64_t leaf) {
        std::string k = contigs[order[leaf]].name;
        k.resize(key_bytes, '\0');
        out.s += k;
    };
    writeTree(out, shape, offset + 32, [&](size_t level, uint64_t i, uint64_t child) {
        uint64_t leaf = i * shape.span(level);
        key(leaf);
        if (level > 0) out.put(child);
        else out.put(order[leaf]).put(static_cast<uint32_t>(contigs[order[leaf]].length));
    }, [&](size_t) { return key_bytes + 8; });
    return out.s;
}

std::string blockTree(const std::vector<BlockEntry>& blocks, uint64_t end_of_data, uint64_t offset)
{
    Bytes out;
    BlockEntry all{0, 0, 0, 0, 0, 0};
    if (!blocks.empty()) {
        all.first_contig = blocks.front().first_contig, all.first_base = blocks.front().first_base;
        all.last_contig = blocks.back().last_contig, all.end_base = blocks.back().end_base;
    }
    out.put(BLOCK_TREE_MAGIC).put(TREE_FANOUT).put<uint64_t>(blocks.size());
    out.put(all.first_contig).put(all.first_base).put(all.last_contig).put(all.end_base);
    out.put(end_of_data).put(ITEMS_PER_BLOCK).put<uint32_t>(0);
    const TreeShape shape(blocks.size());
    writeTree(out, shape, offset + 48, [&](size_t level, uint64_t i, uint64_t child) {
        const uint64_t first = i * shape.span(level), last = std::min<uint64_t>(first + shape.span(level), blocks.size()) - 1;
        out.put(blocks[first].first_contig).put(blocks[first].first_base);
        out.put(blocks[last].last_contig).put(blocks[last].end_base);
        if (level > 0) out.put(child);
        else out.put(blocks[first].offset).put(blocks[first].size);
    }, [](size_t level) { return level == 0 ? uint64_t{32} : uint64_t{24}; });
    return out.s;
}

std::string compress(const std::string& raw)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 1) != Z_OK)
        throw TrackError("zlib could not compress a block");
    packed.resize(size);
    return packed;
}

}  // namespace bigwig
