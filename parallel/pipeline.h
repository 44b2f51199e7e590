// A small dependency pipeline on the pool: a few leading tasks that
// publish their progress, then the blocks of a pass that wait for it, all in
// one loop. It rests on the pool's ordering guarantee (pool.h): the leading
// tasks are handed out before any block, so whatever a block waits for is
// already running, and on one thread every task runs in order and nothing
// waits. Debug builds check the order the pool hands tasks out in, and
// that on one thread a wait finds its condition already met.
#ifndef EMD_PARALLEL_PIPELINE_H
#define EMD_PARALLEL_PIPELINE_H

#include <atomic>
#include <cassert>
#include <climits>
#include <cstddef>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "parallel/pool.h"

namespace emd::detail {

// A short spin while what is awaited is a few steps away; then the core is
// given up, for a machine with fewer cores than threads.
template <class Ready>
void spin_until(Ready &&ready) noexcept {
    assert(ready() || !loop_runs_alone());  // alone, a wait would never end
    for (int spins = 0; !ready(); ++spins) {
        if (spins < 512) {
#if defined(__SSE2__)
            _mm_pause();
#endif
        } else {
            std::this_thread::yield();
        }
    }
}

// How far down a leading task has gone through a list it finishes from the
// end: items from `first` on are final once publish(first). Published by
// that task alone, awaited only by the tasks handed out after it.
class DownwardProgress {
public:
    void publish(int first) noexcept { first_.store(first, std::memory_order_release); }
    bool reached(int first) const noexcept { return first_.load(std::memory_order_acquire) <= first; }

private:
    std::atomic<int> first_{INT_MAX};
};

// Units of work that any of several tasks may do, each exactly once: the
// first to claim a unit does it; a task that finds it claimed waits until
// it is done, which it soon is, since whoever claimed it is running. The
// states live in the caller's memory, one int per unit.
class Claims {
public:
    Claims(int *states, std::size_t count) noexcept : states_(states) {
        for (std::size_t u = 0; u < count; ++u) states_[u] = kFree;
    }

    // Whether the calling task is the one to do unit u.
    bool claim(std::size_t u) const noexcept {
        int expected = kFree;
        return state(u).compare_exchange_strong(expected, kClaimed, std::memory_order_acq_rel);
    }
    void done(std::size_t u) const noexcept { state(u).store(kDone, std::memory_order_release); }
    // Unit u done, by the calling task or by the one that claimed it.
    template <class Do>
    void ensure(std::size_t u, Do &&work) const noexcept {
        if (claim(u)) {
            work();
            done(u);
        } else {
            spin_until([&] { return state(u).load(std::memory_order_acquire) == kDone; });
        }
    }

private:
    static constexpr int kFree = 0, kClaimed = 1, kDone = 2;

    std::atomic_ref<int> state(std::size_t u) const noexcept { return std::atomic_ref<int>(states_[u]); }

    int *states_;
};

// No tasks before the blocks.
struct NoLead {
    static std::size_t tasks() noexcept { return 0; }
    static void run(std::size_t) noexcept {}
};

// lead.tasks() tasks of lead.run(task) handed out first, then body(b) for
// every block b < blocks: from the last one down when there are leading
// tasks (a pass that follows a back substitution runs right behind it).
template <class Lead, class Body>
void lead_then_blocks(std::size_t blocks, int threads, Lead &lead, Body &&body) {
    const std::size_t leading = lead.tasks();
    auto task = [&](std::size_t i, int) {
        if (i < leading)
            lead.run(i);
        else
            body(leading == 0 ? i : blocks - 1 - (i - leading));
    };
    parallel_for(leading + blocks, threads, task);
}

}  // namespace emd::detail

#endif  // EMD_PARALLEL_PIPELINE_H
