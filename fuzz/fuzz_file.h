// The preparation tool reads files by path; its targets hand it the input
// through one in-memory file, rewritten for every input, and give it a read
// file set that writes one chromosome's lines to /dev/null.
#ifndef BRENVIK_FUZZ_FILE_H
#define BRENVIK_FUZZ_FILE_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <htslib/hts.h>

#include "genome.h"
#include "readfiles.h"

// The path of a file holding exactly these bytes, valid until the next call.
inline std::string fileOfBytes(const uint8_t* data, size_t size)
{
    static int fd = memfd_create("brenvik-fuzz-input", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0) abort();
    for (size_t done = 0; done < size;) {
        ssize_t n = pwrite(fd, data + done, size - done, (off_t)done);
        if (n <= 0) abort();
        done += (size_t)n;
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

// chr1 as long as the engine's 32-bit positions reach, so both of the read
// set's bounds (the contig end and the 32-bit end) can be met.
inline const Genome& fuzzGenome()
{
    static Genome genome = [] {
        Genome g;
        g.label = "fuzz genome";
        g.add("chr1", INT32_MAX, "fuzz genome");
        return g;
    }();
    return genome;
}

// Reads of chr1, 200-base fragments, written to /dev/null through a link
// that stays for the process: the file is opened at the first read.
inline ReadFiles& fuzzReadFiles()
{
    static char dir[] = "/tmp/brenvik-fuzz-XXXXXX";
    static std::string link;
    static ReadFiles* files = [] {
        if (mkdtemp(dir) == NULL) abort();
        link = std::string(dir) + "/chr1.txt";
        if (symlink("/dev/null", link.c_str()) != 0) abort();
        std::atexit([] {
            unlink(link.c_str());
            rmdir(dir);
        });
        return new ReadFiles(dir, fuzzGenome(), false);
    }();
    return *files;
}

inline void quietHtslib() { hts_set_log_level(HTS_LOG_OFF); }

#endif
