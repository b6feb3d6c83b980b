// The floor of a call: the time this machine takes just to read and parse
// its inputs, ChIP and control side by side as the call reads them, with the
// same readers (BED, plain or gzipped) or htslib's decoder with the call's
// decompression threads, split between the files (SAM, BAM, CRAM).  Nothing
// is kept but a count.
//   parse_floor THREADS GENOME FILE...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include <htslib/hts_log.h>
#include <htslib/sam.h>

#include "alignments.h"
#include "bed.h"
#include "decode_pool.h"
#include "genome.h"

namespace {

long long parseAlignments(const std::string& path, const DecodePool& decoding)
{
    samFile* in = sam_open(path.c_str(), "r");
    if (in == nullptr) throw std::runtime_error("cannot open " + path);
    decoding.attach(in, path.c_str());
    sam_hdr_t* header = sam_hdr_read(in);
    bam1_t* b = bam_init1();
    long long n = 0;
    while (sam_read1(in, header, b) >= 0) n++;
    bam_destroy1(b);
    sam_hdr_destroy(header);
    sam_close(in);
    return n;
}

long long parseBed(const std::string& path, const Genome& genome)
{
    BedReader reader(path, genome);
    BedRecord record;
    long long n = 0;
    while (reader.next(record, true)) n++;
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: parse_floor THREADS GENOME FILE...\n", stderr);
        return 2;
    }
    hts_set_log_level(HTS_LOG_OFF);
    const int threads = std::max(1, std::atoi(argv[1]));
    try {
        const Genome genome = builtinGenome(argv[2]);
        std::vector<std::string> files(argv + 3, argv + argc);
        // The threads are shared between the files, as the call shares them.
        const DecodePool decoding(threads, static_cast<int>(files.size()));
        std::vector<long long> counts(files.size());
        std::vector<std::exception_ptr> errors(files.size());
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> readers;
        for (size_t i = 0; i < files.size(); i++)
            readers.emplace_back([&, i] {
                try {
                    counts[i] = isAlignmentFile(files[i]) ? parseAlignments(files[i], decoding)
                                                          : parseBed(files[i], genome);
                } catch (...) {
                    errors[i] = std::current_exception();
                }
            });
        for (std::thread& t : readers) t.join();
        for (const std::exception_ptr& e : errors)
            if (e) std::rethrow_exception(e);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (size_t i = 0; i < files.size(); i++) std::printf("%s\t%lld records\n", files[i].c_str(), counts[i]);
        std::printf("parse floor: %.3f s\n", seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "parse_floor: %s\n", e.what());
        return 1;
    }
    return 0;
}
