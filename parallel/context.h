// What a decomposition's passes are given besides their data: how many
// threads they may use of the library's pool (the calling one among them)
// and where they count what they noticed for the caller to report. Made once
// per call by the driver on the calling thread and passed down by reference;
// the numerical kernels never see it.
#ifndef EMD_PARALLEL_CONTEXT_H
#define EMD_PARALLEL_CONTEXT_H

#include <cstddef>

#include "core/diagnostics.h"
#include "parallel/pool.h"

namespace emd::detail {

struct Context {
    int threads = 1;                      // at most this many threads, the calling one among them
    Diagnostics *diagnostics = nullptr;   // counted into by the calling thread only

    // Threads for a loop over `blocks` blocks of a pass (see threads_for_blocks).
    int threads_for(std::size_t blocks) const noexcept { return threads_for_blocks(blocks, threads); }

    // body(b, worker) for every block b < count on the pool, with
    // threads_for(count) threads (see parallel_for).
    template <class Body>
    void for_blocks(std::size_t count, Body &&body) const {
        parallel_for(count, threads_for(count), body);
    }
};

}  // namespace emd::detail

#endif  // EMD_PARALLEL_CONTEXT_H
