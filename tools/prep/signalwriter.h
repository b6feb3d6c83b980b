// The signal track files, written on a thread of their own while the control
// reads are read, since they need only the ChIP reads.  Each chromosome's
// result is taken in order, once its file is complete.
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
    // DIR/chrN.sgr for every chromosome from `first` to `last`, empty for
    // one not in the genome; the ChIP fragments are released as they are used.
    SignalWriter(const std::string& dir, const Genome& genome, int first, int last, int fragment_length,
                 ReadFiles& chip);
    ~SignalWriter();  // stops after the file being written
    SignalWriter(const SignalWriter&) = delete;
    SignalWriter& operator=(const SignalWriter&) = delete;

    // The change points written for chromosome `cnum`; throws the error met
    // writing its file.
    int64_t lines(int cnum);

private:
    void run();

    const std::string dir_;
    const Genome& genome_;
    const int first_, last_, fragment_length_;
    ReadFiles& chip_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int done_;                   // the last chromosome finished or failed
    std::vector<int64_t> lines_;  // by chromosome number
    std::exception_ptr error_;   // met on chromosome done_; the writing ends there
    bool stop_ = false;
    std::thread thread_;
};

#endif
