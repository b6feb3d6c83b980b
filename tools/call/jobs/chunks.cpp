/*
 * Shares work out among threads. sideBySide hands out item numbers from an atomic counter to the
 * calling thread and its helpers; forChunks uses it with one item per contiguous chunk, and
 * chunksOf decides how many chunks are worth having.
 */
#include "chunks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Items a thread is worth starting for.
constexpr size_t SMALLEST_CHUNK = 2048;

}  // namespace

size_t chunksOf(size_t n, int threads)
{
    // 10000 items on 8 threads give 10000 / 2048 = 4 chunks. No items still give one chunk, with
    // an empty range.
    return std::max<size_t>(1, std::min<size_t>(static_cast<size_t>(std::max(1, threads)), n / SMALLEST_CHUNK));
}

void sideBySide(size_t n, int threads, const std::function<void(size_t)>& task)
{
    std::atomic<size_t> next{0};
    std::exception_ptr error;
    std::mutex error_mutex;
    auto work = [&] {
        for (size_t t; (t = next.fetch_add(1)) < n;) {
            try {
                task(t);
            } catch (...) {
                // A failed item does not stop the others; the first exception caught is the one
                // kept.
                std::lock_guard<std::mutex> lock(error_mutex);
                if (!error) error = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    try {
        const size_t most = std::min<size_t>(n, static_cast<size_t>(std::max(1, threads)));
        for (size_t t = 1; t < most; t++) helpers.emplace_back(work);
    } catch (const std::system_error&) {  // fewer threads: the items are shared out all the same
    }
    work();
    // The helpers use this function's local variables, so they must be joined before it returns or
    // throws.
    for (std::thread& t : helpers) t.join();
    if (error) std::rethrow_exception(error);
}

size_t forChunks(size_t n, int threads, const std::function<void(size_t, size_t, size_t)>& each)
{
    const size_t chunks = chunksOf(n, threads);
    // Neighbouring chunks share a bound, so no item is lost or done twice: 7001 items in 3 chunks
    // are cut at 2333 and 4667.
    sideBySide(chunks, static_cast<int>(chunks), [&](size_t c) { each(c, n * c / chunks, n * (c + 1) / chunks); });
    return chunks;
}
