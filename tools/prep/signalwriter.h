// The signal track files, written on a thread of their own while the control
// reads are read, since they need only the ChIP reads.  Each contig's result
// is taken in the genome's order, once its file is complete.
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
    // DIR/STEM.sgr for every contig of the genome; the ChIP fragments are
    // released as they are used.
    SignalWriter(const std::string& dir, const Genome& genome, int fragment_length, ReadFiles& chip);
    ~SignalWriter();  // stops after the file being written
    SignalWriter(const SignalWriter&) = delete;
    SignalWriter& operator=(const SignalWriter&) = delete;

    // The change points written for contig `contig`; throws the error met
    // writing its file.
    int64_t lines(size_t contig);

private:
    void run();

    const std::string dir_;
    const Genome& genome_;
    const int fragment_length_;
    ReadFiles& chip_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t done_ = 0;             // the contigs finished or failed
    std::vector<int64_t> lines_;  // by contig index
    std::exception_ptr error_;    // met on contig done_ - 1; the writing ends there
    bool stop_ = false;
    std::thread thread_;
};

#endif
