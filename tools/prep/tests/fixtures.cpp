/*
 * Makes the input files of the tests and reads results back: plain text, gzip, BGZF, htslib's
 * alignment formats and a named pipe. Paths usually come from a TempDir, which must outlive
 * whatever uses them because its destructor deletes the tree. The pipe is the one fixture with a
 * thread, which shares the atomic stop_ with the destructor that joins it.
 */
#include "fixtures.h"

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <htslib/bgzf.h>
#include <htslib/cram.h>
#include <htslib/sam.h>

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "prep-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs a writable buffer with its own
    // terminating null, not the string's c_str().
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = name.data();
}

TempDir::~TempDir()
{
    // With an error_code, a failed removal is reported there instead of being thrown out of a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void writeText(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

void writeGzip(const std::string& path, const std::string& content)
{
    gzFile f = gzopen(path.c_str(), "wb");
    if (f == nullptr || gzwrite(f, content.data(), static_cast<unsigned>(content.size())) != static_cast<int>(content.size()))
        throw std::runtime_error("cannot write " + path);
    gzclose(f);
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAlignments(const std::string& path, const std::string& sam, const char* mode)
{
    std::string header, records;
    std::istringstream in(sam);
    // Lines starting with @ are gathered apart from the records, since the header has to be parsed
    // and written before the first record.
    for (std::string line; std::getline(in, line);) (line[0] == '@' ? header : records) += line + "\n";
    samFile* out = sam_open(path.c_str(), mode);
    if (out == nullptr) throw std::runtime_error("cannot write " + path);
    if (hts_get_format(out)->format == cram) hts_set_opt(out, CRAM_OPT_NO_REF, 1);
    sam_hdr_t* h = sam_hdr_parse(header.size(), header.c_str());
    if (h == nullptr || sam_hdr_write(out, h) < 0) throw std::runtime_error("cannot write " + path);
    bam1_t* b = bam_init1();
    std::istringstream rs(records);
    for (std::string line; std::getline(rs, line);) {
        // The kstring borrows the line's own buffer, its capacity counting the terminating null,
        // so there is nothing to free after parsing.
        kstring_t ks = {line.size(), line.size() + 1, &line[0]};
        if (sam_parse1(&ks, h, b) < 0 || sam_write1(out, h, b) < 0) throw std::runtime_error("bad record: " + line);
    }
    bam_destroy1(b);
    sam_hdr_destroy(h);
    sam_close(out);
}

void writeBgzf(const std::string& path, const std::string& content, size_t block)
{
    BGZF* z = bgzf_open(path.c_str(), "w");
    if (z == nullptr) throw std::runtime_error("cannot write " + path);
    // The flush ends the current BGZF block after each piece: 10 bytes with `block` 4 go out as 4,
    // 4 and 2. `block` must be above 0, or `at` would not advance.
    for (size_t at = 0; at < content.size(); at += block) {
        size_t n = std::min(block, content.size() - at);
        if (bgzf_write(z, content.data() + at, n) < 0 || bgzf_flush(z) < 0)
            throw std::runtime_error("cannot write " + path);
    }
    if (bgzf_close(z) < 0) throw std::runtime_error("cannot write " + path);
}

Fifo::Fifo(const std::string& path, std::string content) : path_(path)
{
    if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed: " + path);
    std::signal(SIGPIPE, SIG_IGN);  // a reader that stops early ends the writing, not the test
    // Never blocked, so that the end of the test ends the writing whatever
    // the reader did: a reader that keeps the pipe open unread is let be.
    writer_ = std::thread([this, content = std::move(content)] {
        int fd;
        while ((fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK)) < 0)
            if (errno != ENXIO || stop_) return;  // ENXIO: no reader yet
            else usleep(1000);
        for (size_t at = 0; at < content.size() && !stop_;) {
            // A write may take only part of what is left, so `at` moves by the count returned. A
            // full pipe gives EAGAIN and is tried again after a millisecond; another error, such
            // as EPIPE once the reader has gone, ends the writing.
            ssize_t n = write(fd, content.data() + at, content.size() - at);
            if (n > 0) at += static_cast<size_t>(n);
            else if (errno == EAGAIN) usleep(1000);
            else break;
        }
        close(fd);
    });
}

Fifo::~Fifo()
{
    // Set before the join, because both the wait for a reader and the writing loop end on it;
    // without it a pipe nobody reads would hold the join forever.
    stop_ = true;
    writer_.join();
}
