// Work over the items 0 .. n - 1 cut into contiguous chunks done side by side
// on threads, for steps whose result does not depend on how they are cut
// (each item computed on its own, or formatted text joined in chunk order).
#ifndef BRENVIK_CALL_CHUNKS_H
#define BRENVIK_CALL_CHUNKS_H

#include <cstddef>
#include <functional>

// Calls each(chunk, first, last) for chunks 0 .. chunks - 1 of about equal
// size, on at most `threads` threads (this one among them), and gives the
// number of chunks.  An exception of any chunk is rethrown here once all are
// done.
size_t forChunks(size_t n, int threads, const std::function<void(size_t chunk, size_t first, size_t last)>& each);

// Calls task(i) for i in 0 .. n - 1 on at most `threads` threads (this one
// among them), each thread taking the next item when it is free.  An
// exception of any item is rethrown here once all are done.
void sideBySide(size_t n, int threads, const std::function<void(size_t)>& task);

// The chunks forChunks cuts n items into on `threads` threads.
size_t chunksOf(size_t n, int threads);

#endif
