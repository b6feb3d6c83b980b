#include "signalwriter.h"

#include "coverage.h"
#include "layout.h"
#include "outfile.h"

SignalWriter::SignalWriter(const std::string& dir, const Genome& genome, int fragment_length, ReadFiles& chip)
    : dir_(dir), genome_(genome), fragment_length_(fragment_length), chip_(chip), lines_(genome.size(), 0),
      thread_(&SignalWriter::run, this)
{
}

SignalWriter::~SignalWriter()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    thread_.join();
}

int64_t SignalWriter::lines(size_t contig)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return done_ > contig || error_; });
    if (error_) std::rethrow_exception(error_);
    return lines_[contig];
}

void SignalWriter::run()
{
    for (size_t c = 0; c < genome_.size(); c++) {
        int64_t lines = 0;
        std::exception_ptr error;
        try {
            const Contig& contig = genome_[c];
            OutFile sgr(dir_ + "/" + contig.stem + layout::SIGNAL_SUFFIX);
            std::vector<int32_t> starts = chip_.takeFragmentStarts(c, fragment_length_);
            std::vector<int32_t> ends = chip_.takeFragmentEnds(c);
            lines = ends.empty() ? writeSignal(sgr.get(), contig.stem, starts, fragment_length_, contig.length)
                                 : writeCoverage(sgr.get(), contig.stem, starts, ends, contig.length);
            sgr.close();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        lines_[c] = lines;
        error_ = error;
        done_ = c + 1;
        changed_.notify_all();
        if (error || stop_) return;
    }
}
