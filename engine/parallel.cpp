// The chunks of a row, the helper threads that simulate them, and the
// in-order hand-over on the calling thread.
#include "parallel.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "simulation.h"

namespace parallel {

int threadsFor(int requested)
{
    if (requested > 0) return requested;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// A window to simulate and where its values begin, counted from the row's
// first value.
struct Job {
    int wi;
    uint64_t offset;
};

// Jobs first .. last - 1.
struct Chunk {
    int first, last;
};

// A chunk costs one jump of the generator (tens of microseconds); below this
// many values the jump would be a noticeable share of its work.
constexpr uint64_t SMALLEST_CHUNK = 1 << 16;
// Chunks per thread: enough that uneven windows even out.
constexpr int CHUNKS_PER_THREAD = 4;
// Chunks simulated ahead of the hand-over per thread, so memory stays bounded
// however slow the caller's use of the results is.
constexpr int AHEAD_PER_THREAD = 2;

// Windows a helper completes between wake-ups of the hand-over.
constexpr int WAKE_BATCH = 32;

// One window's result, filled by a helper and emptied by the hand-over.
struct Slot {
    std::vector<simulation::Tally> tallies;
    std::string error; // non-empty: the window could not be simulated
    bool done = false;
};

class RowSimulation {
public:
    RowSimulation(Window* row, int nwindows, int threads, const generator::State& start)
        : row_(row), start_(start)
    {
        for (int wi = 0; wi < nwindows; wi++) {
            const uint64_t draws = simulation::drawsOf(row[wi]);
            if (getWNReads(row[wi]) <= 0) continue;
            jobs_.push_back({wi, total_});
            total_ += draws;
        }
        cutChunks(threads);
        slots_.resize(jobs_.size());
        ahead_ = AHEAD_PER_THREAD * threads;
        const int helpers = std::min<int>(threads, (int)chunks_.size());
        try {
            for (int t = 0; t < helpers; t++) helpers_.emplace_back(&RowSimulation::work, this);
        } catch (...) { // no thread to be had: those started are stopped
            stopHelpers();
            throw;
        }
    }

    ~RowSimulation() { stopHelpers(); }

    RowSimulation(const RowSimulation&) = delete;
    RowSimulation& operator=(const RowSimulation&) = delete;

    uint64_t totalDraws() const { return total_; }

    void handOver(const TakeWindow& take)
    {
        size_t chunk = 0;
        for (size_t j = 0; j < jobs_.size(); j++) {
            Slot slot = waitFor(j);
            if (!slot.error.empty()) throw simulation::WindowError(slot.error);
            giveTo(take, jobs_[j].wi, slot.tallies);
            if ((int)j + 1 == chunks_[chunk].last) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    handed_chunks_ = (int)++chunk;
                }
                room_.notify_all();
            }
        }
    }

private:
    void stopHelpers()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        room_.notify_all();
        for (std::thread& t : helpers_) t.join();
        helpers_.clear();
    }

    // Contiguous runs of windows of about equal values each; a window is
    // never split, since its averages are sums in simulation order.
    void cutChunks(int threads)
    {
        const uint64_t target =
            std::max<uint64_t>(SMALLEST_CHUNK, total_ / ((uint64_t)threads * CHUNKS_PER_THREAD));
        int first = 0;
        for (int j = 0; j < (int)jobs_.size(); j++) {
            const uint64_t end = j + 1 < (int)jobs_.size() ? jobs_[j + 1].offset : total_;
            if (end - jobs_[first].offset >= target || j + 1 == (int)jobs_.size()) {
                chunks_.push_back({first, j + 1});
                first = j + 1;
            }
        }
    }

    void work()
    {
        for (;;) {
            int c;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                room_.wait(lock, [&] {
                    return stop_ || next_chunk_ >= (int)chunks_.size() || next_chunk_ < handed_chunks_ + ahead_;
                });
                if (stop_ || next_chunk_ >= (int)chunks_.size()) return;
                c = next_chunk_++;
            }
            if (!simulateChunk(chunks_[c])) return;
        }
    }

    // False when the helper is to stop.  A window that fails ends its chunk:
    // the windows after it would start from the wrong values, and the
    // hand-over never goes past it.
    bool simulateChunk(const Chunk& chunk)
    {
        generator::State rng = start_;
        generator::jump(rng, jobs_[chunk.first].offset);
        for (int j = chunk.first; j < chunk.last; j++) {
            Slot slot = simulate(row_[jobs_[j].wi], rng);
            const bool failed = !slot.error.empty();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                slots_[j] = std::move(slot);
                slots_[j].done = true;
                if (stop_) return false;
            }
            // The hand-over is woken per batch of windows, not per window:
            // a wake-up costs more than simulating a sparse window.
            const bool batch_end = (j - chunk.first) % WAKE_BATCH == WAKE_BATCH - 1;
            if (batch_end || j + 1 == chunk.last || failed) ready_.notify_one();
            if (failed) return true;
        }
        return true;
    }

    static Slot simulate(Window w, generator::State& rng)
    {
        Slot slot;
        try {
            const simulation::Tally fresh = {0, 0, -MAX_GAP - 1, 0.0}; // as newThresh leaves a tally
            slot.tallies.assign((size_t)simulation::tallyCount(), fresh);
            simulation::simulateWindow(w, rng, slot.tallies.data());
        } catch (const simulation::WindowError& e) {
            slot.error = e.what();
        } catch (const std::bad_alloc&) {
            slot.error = "safe_malloc: Out of memory";
        }
        return slot;
    }

    Slot waitFor(size_t j)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return slots_[j].done; });
        return std::move(slots_[j]);
    }

    // The tallies in the engine's own records, released even when take throws.
    static void giveTo(const TakeWindow& take, int wi, const std::vector<simulation::Tally>& tallies)
    {
        struct Array {
            Thresh* ta = newThreshArray();
            ~Array() { freeThreshArray(ta); }
        } array;
        for (size_t k = 0; k < tallies.size(); k++) {
            array.ta[k]->flag = tallies[k].flag;
            array.ta[k]->count = tallies[k].count;
            array.ta[k]->stop = tallies[k].stop;
            array.ta[k]->avg = tallies[k].avg;
        }
        take(wi, array.ta);
    }

    Window* row_;
    const generator::State start_;
    std::vector<Job> jobs_;
    std::vector<Chunk> chunks_;
    uint64_t total_ = 0;
    int ahead_ = 1;

    std::mutex mutex_;
    std::condition_variable ready_; // a slot is done
    std::condition_variable room_;  // a chunk was handed over, or stop
    std::vector<Slot> slots_;
    int next_chunk_ = 0;
    int handed_chunks_ = 0;
    bool stop_ = false;
    std::vector<std::thread> helpers_; // last: started once everything above exists
};

} // namespace

void simulateRow(Window* row, int nwindows, int threads, generator::State& rng, const TakeWindow& take)
{
    RowSimulation simulation(row, nwindows, std::max(1, threads), rng);
    simulation.handOver(take);
    generator::jump(rng, simulation.totalDraws());
}

} // namespace parallel
