// Whole-array passes of the sifting driver on the worker pool: the row
// copies and the checks made once per IMF. Blocks are fixed by the array's
// length, and what is reduced over them (maxima, flags, hashes) is joined in
// block order, so the answers are the same for any number of threads.
#ifndef EMD_PARALLEL_ARRAY_PASSES_H
#define EMD_PARALLEL_ARRAY_PASSES_H

#include <cstddef>

#include "parallel/pool.h"

namespace emd::detail {

// Doubles per block of these passes.
constexpr std::size_t kArrayBlock = std::size_t{1} << 16;

inline std::size_t array_blocks(std::size_t count) noexcept {
    return count == 0 ? 0 : (count - 1) / kArrayBlock + 1;
}

// Fewer blocks than this stay on the calling thread.
inline int array_threads(std::size_t count, int threads) noexcept {
    return threads_for_blocks(array_blocks(count), threads);
}

// Blocks per chunk of blocks_in_chunks.
constexpr std::size_t kArrayChunk = 256;

// body(b, begin, end) over the blocks of [0, count), kArrayChunk blocks at
// a time, b the block's place in its chunk; after each chunk,
// join(blocks in it) on the calling thread. Lets a pass keep per-block
// results in an array of kArrayChunk slots, joined in block order, instead
// of allocating one per call.
template <class Body, class Join>
void blocks_in_chunks(std::size_t count, int threads, Body &&body, Join &&join) noexcept {
    constexpr std::size_t kChunk = kArrayChunk;
    const std::size_t blocks = array_blocks(count);
    const int used = array_threads(count, threads);
    for (std::size_t first = 0; first < blocks; first += kChunk) {
        const std::size_t in_chunk = blocks - first < kChunk ? blocks - first : kChunk;
        auto run = [&](std::size_t b, int) {
            const std::size_t begin = (first + b) * kArrayBlock;
            const std::size_t end = count - begin < kArrayBlock ? count : begin + kArrayBlock;
            body(b, begin, end);
        };
        parallel_for(in_chunk, used, run);
        join(in_chunk);
    }
}

// Asks the kernel to map the whole pages of [to, to + count) writable in one
// call: a fresh destination's pages are then not faulted in one by one as a
// pass first touches them, which costs several times the pass itself. Only
// an optimisation: where the call is unknown (older kernels, other systems)
// the pass faults them in as before.
void map_for_writing(double *to, std::size_t count) noexcept;

// to[i] = from[i] for i < count; the first touch of a fresh destination's
// pages spread over the threads too.
void copy_doubles(double *to, const double *from, std::size_t count, int threads) noexcept;

// to[2i] = re[i], to[2i + 1] = im[i] for i < count: two arrays into one of
// pairs.
void interleave_doubles(double *to, const double *re, const double *im, std::size_t count, int threads) noexcept;

}  // namespace emd::detail

#endif  // EMD_PARALLEL_ARRAY_PASSES_H
