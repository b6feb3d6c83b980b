/*
 * Writes one signal file per contig on threads that the constructor starts. Each thread claims the
 * next contig index under the mutex, writes the file without holding it, then stores the line
 * count or the exception and wakes the callers waiting in lines(). A failure sets stop_, after
 * which no thread claims another contig.
 */
#include "signalwriter.h"

#include <algorithm>

#include "coverage.h"
#include "layout.h"
#include "outfile.h"

SignalWriter::SignalWriter(const std::string& dir, const Genome& genome, int fragment_length, ReadFiles& reads,
                           int threads)
    : dir_(dir), genome_(genome), fragment_length_(fragment_length), reads_(reads), done_(genome.size(), 0),
      lines_(genome.size(), 0), errors_(genome.size())
{
    // At least one thread and at most one per contig: 8 threads for 3 contigs start 3, and 0
    // threads start 1.
    const size_t count = std::min<size_t>(std::max(1, threads), std::max<size_t>(1, genome.size()));
    for (size_t t = 0; t < count; t++) threads_.emplace_back(&SignalWriter::run, this);
}

SignalWriter::~SignalWriter()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    for (std::thread& t : threads_) t.join();
}

int64_t SignalWriter::lines(size_t contig)
{
    std::unique_lock<std::mutex> lock(mutex_);
    auto failed_before = [&] {
        for (size_t c = 0; c <= contig; c++)
            if (errors_[c]) return errors_[c];
        return std::exception_ptr();
    };
    // A contig left unstarted after a failure is never done: the failure is its answer.
    changed_.wait(lock, [&] { return done_[contig] || (stop_ && failed_before()); });
    // Looked up again even when this contig is done, so that an earlier contig's recorded error
    // wins over its count.
    if (std::exception_ptr e = failed_before()) std::rethrow_exception(e);
    return lines_[contig];
}

int64_t SignalWriter::write(size_t c)
{
    const Contig& contig = genome_[c];
    FragmentBounds f = reads_.takeFragments(c, fragment_length_);
    OutFile sgr(dir_ + "/" + contig.stem + layout::SIGNAL_SUFFIX);
    int64_t lines = f.ends.empty() ? writeSignal(sgr.get(), contig.stem, f.starts, fragment_length_, contig.length)
                                   : writeCoverage(sgr.get(), contig.stem, f.starts, f.ends, contig.length);
    sgr.close();
    return lines;
}

void SignalWriter::run()
{
    for (;;) {
        size_t c;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_ || next_ >= genome_.size()) return;
            c = next_++;
        }
        int64_t lines = 0;
        // An exception leaving a thread's function would end the process, so it is kept here for
        // lines() to rethrow in the caller's thread.
        std::exception_ptr error;
        try {
            lines = write(c);
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        lines_[c] = lines;
        errors_[c] = error;
        done_[c] = 1;
        if (error) stop_ = true;
        changed_.notify_all();
    }
}
