// The library's worker pool: a few std::thread workers, started on first
// use and kept for the life of the library, that run a loop over fixed
// blocks.
//
// Work is split by the caller into blocks fixed by the data's size, never by
// the thread count; a block is handed to whichever worker is free, so a
// result that must not depend on the thread count has to be formed per
// block and joined in block order by the caller.
//
// The ordering guarantee, on which the pipelines of parallel/pipeline.h
// rest: blocks are handed out in increasing order, so when block b starts,
// every block below it has started and is running or done. A block may
// therefore wait for what a lower block publishes (it is already running on
// some thread, which the waiter does not hold), never for a higher one. On
// one thread the blocks run in order on the caller, and whatever a block
// waits for is already done: nothing waits there. Debug builds check both
// (loop_runs_alone() tells a waiter which case it is in).
#ifndef EMD_PARALLEL_POOL_H
#define EMD_PARALLEL_POOL_H

#include <cstddef>
#include <utility>

namespace emd::detail {

// A non-owning reference to a callable body(block, worker): cheap to pass,
// valid while the callable it was made from lives.
class BlockBody {
public:
    template <class F>
    BlockBody(F &f) noexcept  // NOLINT: made implicitly from any callable lvalue
        : object_(&f), call_([](void *o, std::size_t block, int worker) {
              (*static_cast<F *>(o))(block, worker);
          }) {}

    void operator()(std::size_t block, int worker) const { call_(object_, block, worker); }

private:
    void *object_;
    void (*call_)(void *, std::size_t, int);
};

// Runs body(block, worker) once for every block in [0, count), on at most
// `threads` threads: the calling thread is worker 0 and the pool's workers
// are 1 .. threads - 1, so a per-worker state can be an array of `threads`
// slots. Blocks are handed out in increasing order.
//
// Returns when every block has run or been skipped. The first exception a
// body throws (that of the lowest block, when several throw) stops the
// handing out of further blocks and is rethrown here, on the calling thread,
// once every worker has left the loop.
//
// threads <= 1, a call from inside a body, or a call while another thread's
// loop holds the pool all run every block on the calling thread, in order.
void parallel_for(std::size_t count, int threads, BlockBody body);

// The number of threads to use when the caller asks for `requested`: itself
// when positive; otherwise EMD_THREADS from the environment when it holds a
// whole number of at least 1; otherwise the processors this process may run
// on. Never more than kMaxThreads.
int resolve_threads(int requested) noexcept;

// Inside a body: true when its loop runs every block on this thread, in
// order (one thread, a nested loop, or the pool held by another loop).
bool loop_runs_alone() noexcept;

constexpr int kMaxThreads = 256;

// The threads for a loop over `blocks` blocks of a pass: fewer than three
// blocks stay on the calling thread, too few to pay for waking workers.
inline int threads_for_blocks(std::size_t blocks, int threads) noexcept { return blocks < 3 ? 1 : threads; }

}  // namespace emd::detail

#endif  // EMD_PARALLEL_POOL_H
