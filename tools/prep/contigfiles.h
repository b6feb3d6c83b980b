// One output file per contig, of which only a few are open at a time: a draft
// assembly has tens of thousands of contigs, more files than a process may
// hold open and more buffers than memory should.  Input sorted by position
// meets each contig once; other input reopens a file to add to it.
#ifndef BRENVIK_PREP_CONTIGFILES_H
#define BRENVIK_PREP_CONTIGFILES_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "outfile.h"
#include "text.h"

class ContigFiles {
public:
    // paths[i] is contig i's file; at most `max_open` are open at once.
    explicit ContigFiles(std::vector<std::string> paths, size_t max_open = 64);
    ContigFiles(const ContigFiles&) = delete;
    ContigFiles& operator=(const ContigFiles&) = delete;

    LineBuffer& lines(size_t contig)
    {
        return contig == current_ ? *current_lines_ : switchTo(contig);
    }
    // Closes every file, creating those never written as empty ones; throws
    // when a write failed.
    void close();

private:
    struct Open {
        size_t contig;
        uint64_t used;                      // when last switched to, for choosing whom to close
        std::unique_ptr<OutFile> file;
        std::unique_ptr<LineBuffer> lines;  // after file: flushed before it closes
    };
    LineBuffer& switchTo(size_t contig);
    void closeOne(Open& open);

    std::vector<std::string> paths_;
    std::vector<char> created_;
    std::vector<Open> open_;
    uint64_t clock_ = 0;
    size_t max_open_;
    size_t current_ = SIZE_MAX;
    LineBuffer* current_lines_ = nullptr;
};

#endif
