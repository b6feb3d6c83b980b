/*
 * Splits n items into contiguous chunks and runs a callback on each, the calling thread working
 * beside its helpers. An atomic counter hands out the chunk numbers, so however many helpers
 * start, each chunk runs once. For 10000 items and 8 threads there are 4 chunks of 2500. The first
 * exception is kept and rethrown once the helpers are joined.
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
    // With n of 0 there is still one chunk, so the callback runs once on an empty range.
    return std::max<size_t>(1, std::min<size_t>(static_cast<size_t>(std::max(1, threads)), n / SMALLEST_CHUNK));
}

size_t forChunks(size_t n, int threads, const std::function<void(size_t, size_t, size_t)>& each)
{
    const size_t chunks = chunksOf(n, threads);
    std::atomic<size_t> next{0};
    std::exception_ptr error;
    std::mutex error_mutex;
    auto work = [&] {
        for (size_t c; (c = next.fetch_add(1)) < chunks;) {
            try {
                each(c, n * c / chunks, n * (c + 1) / chunks);
            } catch (...) {
                std::lock_guard<std::mutex> lock(error_mutex);
                if (!error) error = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (size_t t = 1; t < chunks; t++) helpers.emplace_back(work);
    } catch (const std::system_error&) {  // fewer threads: the chunks are shared out all the same
    }
    work();
    for (std::thread& t : helpers) t.join();
    if (error) std::rethrow_exception(error);
    return chunks;
}
