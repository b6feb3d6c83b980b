// Small input files for the preparation tests, made in a temporary directory.
#ifndef BRENVIK_PREP_TEST_FIXTURES_H
#define BRENVIK_PREP_TEST_FIXTURES_H

#include <atomic>
#include <string>
#include <thread>

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

void writeText(const std::string& path, const std::string& content);
void writeGzip(const std::string& path, const std::string& content);  // plain gzip, as most BED downloads
std::string readText(const std::string& path);
// BGZF with a block boundary every `block` bytes, so that lines cross blocks.
void writeBgzf(const std::string& path, const std::string& content, size_t block);

// A SAM text (header lines and records) written with htslib's mode: "w" SAM,
// "wb" BAM, "wc" CRAM (its sequences stored without a reference).
void writeAlignments(const std::string& path, const std::string& sam, const char* mode);

// A named pipe at `path` that a thread of its own fills with `content`, as a
// process substitution would: it can be read once.  The writing stops at
// destruction, whatever the reader left unread.
class Fifo {
public:
    Fifo(const std::string& path, std::string content);
    ~Fifo();
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

private:
    std::string path_;
    std::atomic<bool> stop_{false};
    std::thread writer_;
};

#endif
