// One output file per contig, written from a buffer per contig: a draft
// assembly has tens of thousands of contigs, more files than a process may
// hold open.  A contig's buffer goes to its file when full, and every buffer
// does when together they pass a memory budget, so input in any order opens
// each file a few times only.
#ifndef BRENVIK_PREP_CONTIGFILES_H
#define BRENVIK_PREP_CONTIGFILES_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class ContigFiles {
public:
    static constexpr size_t MAX_LINE = 128;  // the most one line may take

    // paths[i] is contig i's file, created (empty) even when nothing is written to it.
    explicit ContigFiles(std::vector<std::string> paths, size_t budget = 32 << 20);
    ContigFiles(const ContigFiles&) = delete;
    ContigFiles& operator=(const ContigFiles&) = delete;

    // Room for one line of at most MAX_LINE bytes for the contig; `wrote` takes its end.
    char* room(size_t contig)
    {
        Buffer& b = buffers_[contig];
        if (b.capacity - b.used < MAX_LINE) makeRoom(contig);
        return b.data.get() + b.used;
    }
    void wrote(size_t contig, char* end)
    {
        Buffer& b = buffers_[contig];
        b.used = static_cast<size_t>(end - b.data.get());
    }
    // Writes what is buffered, creating the files never written; throws
    // naming the file when a write failed.
    void close();

private:
    static constexpr size_t CHUNK = 1 << 16;  // the most one contig buffers
    struct Buffer {
        std::unique_ptr<char[]> data;
        size_t used = 0, capacity = 0;
    };
    void makeRoom(size_t contig);
    void writeOut(size_t contig);  // appends the buffer to the file and frees it

    std::vector<std::string> paths_;
    std::vector<Buffer> buffers_;
    std::vector<char> created_;
    size_t budget_, held_ = 0;  // bytes of all buffers together
};

#endif
