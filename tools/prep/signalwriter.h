// The signal track files of a sample, written on threads of their own while
// the pipeline goes on, since they need only that sample's reads.  Contigs
// are written side by side; each contig's result is taken in the genome's
// order, once its file is complete.
#ifndef BRENVIK_PREP_SIGNALWRITER_H
#define BRENVIK_PREP_SIGNALWRITER_H

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "genome.h"
#include "readfiles.h"

class SignalWriter {
public:
    // DIR/STEM.sgr for every contig of the genome, on `threads` threads; the
    // reads' fragments are released as they are used, unless handed over.
    SignalWriter(const std::string& dir, const Genome& genome, int fragment_length, ReadFiles& reads, int threads = 1);
    ~SignalWriter();  // stops after the files being written
    SignalWriter(const SignalWriter&) = delete;
    SignalWriter& operator=(const SignalWriter&) = delete;

    // The change points written for contig `contig`; throws the error met
    // writing its file, or an earlier contig's.
    int64_t lines(size_t contig);

private:
    void run();
    int64_t write(size_t contig);

    const std::string dir_;
    const Genome& genome_;
    const int fragment_length_;
    ReadFiles& reads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t next_ = 0;                 // the next contig to start
    std::vector<char> done_;          // by contig index
    std::vector<int64_t> lines_;      // by contig index
    std::vector<std::exception_ptr> errors_;  // by contig index
    bool stop_ = false;               // a file failed, or the writer is going
    std::vector<std::thread> threads_;  // last: started once the above exist
};

#endif
