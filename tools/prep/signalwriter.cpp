#include "signalwriter.h"

#include "coverage.h"
#include "outfile.h"

SignalWriter::SignalWriter(const std::string& dir, const Genome& genome, int first, int last, int fragment_length,
                           ReadFiles& chip)
    : dir_(dir), genome_(genome), first_(first), last_(last), fragment_length_(fragment_length), chip_(chip),
      done_(first - 1), lines_(static_cast<size_t>(last) + 1, 0), thread_(&SignalWriter::run, this)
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

int64_t SignalWriter::lines(int cnum)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return done_ >= cnum || error_; });
    if (error_) std::rethrow_exception(error_);
    return lines_[static_cast<size_t>(cnum)];
}

void SignalWriter::run()
{
    for (int c = first_; c <= last_; c++) {
        int64_t lines = 0;
        std::exception_ptr error;
        try {
            std::string name = chromName(c);
            OutFile sgr(dir_ + "/" + name + ".sgr");
            if (genome_.has(c) && !chip_.fragmentEnds(c).empty())
                lines = writeCoverage(sgr.get(), name, chip_.fragments(c), chip_.fragmentEnds(c), genome_.size[c]);
            else if (genome_.has(c))
                lines = writeSignal(sgr.get(), name, chip_.fragments(c), fragment_length_, genome_.size[c]);
            sgr.close();
            std::vector<int32_t>().swap(chip_.fragments(c));  // done with them
            std::vector<int32_t>().swap(chip_.fragmentEnds(c));
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        lines_[static_cast<size_t>(c)] = lines;
        error_ = error;
        done_ = c;
        changed_.notify_all();
        if (error || stop_) return;
    }
}
