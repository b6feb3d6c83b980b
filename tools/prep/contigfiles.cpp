/*
 * Gathers lines in a buffer per contig and writes each buffer to its file when it is full, when
 * the shared budget runs out, or at close(). created_ marks the files already begun, so that later
 * parts are added to them.
 */
#include "contigfiles.h"

#include <cstring>

#include "outfile.h"

ContigFiles::ContigFiles(std::vector<std::string> paths, size_t budget)
    : paths_(std::move(paths)), buffers_(paths_.size()), created_(paths_.size(), 0), budget_(budget)
{
}

void ContigFiles::writeOut(size_t contig)
{
    Buffer& b = buffers_[contig];
    OutFile file(paths_[contig], 1 << 12, created_[contig] != 0);
    created_[contig] = 1;
    if (b.used > 0) std::fwrite(b.data.get(), 1, b.used, file.get());
    file.close();
    held_ -= b.capacity;
    b = Buffer();
}

void ContigFiles::makeRoom(size_t contig)
{
    Buffer& b = buffers_[contig];
    size_t growth = b.capacity == 0 ? 4 * MAX_LINE : b.capacity;  // most contigs of a draft hold few reads
    if (b.capacity >= CHUNK) {
        writeOut(contig);
    } else if (held_ + growth > budget_) {
        for (size_t c = 0; c < buffers_.size(); c++)
            if (buffers_[c].capacity > 0) writeOut(c);
    }
    // Worked out anew because writeOut() may have emptied `b`: buffers double from 512 to 65536
    // bytes, and a full one is written and starts again at 512.
    size_t capacity = b.capacity == 0 ? 4 * MAX_LINE : 2 * b.capacity;
    std::unique_ptr<char[]> data(new char[capacity]);
    if (b.used > 0) std::memcpy(data.get(), b.data.get(), b.used);
    held_ += capacity - b.capacity;
    b.data = std::move(data);
    b.capacity = capacity;
}

void ContigFiles::close()
{
    for (size_t c = 0; c < buffers_.size(); c++)
        if (buffers_[c].capacity > 0 || !created_[c]) writeOut(c);
}
