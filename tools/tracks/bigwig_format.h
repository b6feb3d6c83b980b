// The pieces of a bigWig file (version 4, little-endian): fixed-size records
// encoded field by field, the contig name tree and the R-tree of blocks, and
// zlib blocks.  The file itself is laid out by bigwig_track.cpp.
#ifndef BRENVIK_BIGWIG_FORMAT_H
#define BRENVIK_BIGWIG_FORMAT_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tracks.h"

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the bigWig encoder copies numbers as they lie in memory: little-endian hosts only"
#endif

namespace bigwig {

constexpr uint32_t MAGIC = 0x888FFC26;
constexpr uint32_t NAME_TREE_MAGIC = 0x78CA8C91;
constexpr uint32_t BLOCK_TREE_MAGIC = 0x2468ACE0;
constexpr uint32_t ITEMS_PER_BLOCK = 1024;  // runs (or zoom records) per compressed block
constexpr uint32_t TREE_FANOUT = 256;       // children per node of both trees
constexpr uint64_t HEADER_BYTES = 64, ZOOM_HEADER_BYTES = 24, SUMMARY_BYTES = 40;
constexpr uint32_t RUN_BYTES = 12, DATA_HEADER_BYTES = 24, ZOOM_RECORD_BYTES = 32;
// The largest block once uncompressed, which readers size their buffer by.
constexpr uint32_t LARGEST_BLOCK = ITEMS_PER_BLOCK * ZOOM_RECORD_BYTES;

struct Bytes {
    std::string s;
    template <typename T> Bytes& put(T value)
    {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        s.append(raw, sizeof(T));
        return *this;
    }
};

// A compressed block and the bases it covers, for the R-tree.
struct BlockEntry {
    uint32_t first_contig, first_base, last_contig, end_base;
    uint64_t offset, size;
};

// The contig name tree for contigs numbered in the table's order, written
// at OFFSET.
std::string nameTree(const std::vector<TrackContig>& contigs, uint64_t offset);
// The R-tree over BLOCKS (in file order, sorted by position); END_OF_DATA
// is the offset just past the last block.  The tree is written at OFFSET.
std::string blockTree(const std::vector<BlockEntry>& blocks, uint64_t end_of_data, uint64_t offset);
// A block as zlib compresses it at its fastest level: a track holds many.
std::string compress(const std::string& raw);

}  // namespace bigwig

#endif
