#include "parallel/pool.h"

#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#  include <sched.h>
#endif

namespace emd::detail {
namespace {

// Set on the pool's workers and on a caller inside its loop: a nested loop
// runs inline instead of waiting for workers that are busy with its parent.
thread_local bool t_in_loop = false;
// Set while this thread runs a loop's blocks alone, in order.
thread_local bool t_alone = false;

class Pool {
public:
    Pool() = default;
    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        for (auto &w : wakes_) w->notify_all();
        for (std::thread &t : workers_) t.join();
    }

    // One loop at a time: the caller holds the pool (see Pools::claim).
    void run(std::size_t count, int threads, const BlockBody &body) {
        const int helpers = start_workers(threads - 1);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            body_ = &body;
            count_ = count;
            next_.store(0, std::memory_order_relaxed);
            stop_.store(false, std::memory_order_relaxed);
            error_ = nullptr;
            error_block_ = 0;
            helpers_ = helpers;
            active_ = 0;
            open_ = true;
            ++generation_;
        }
        // Only the workers this loop uses are woken: each waits on its own.
        for (int id = 1; id <= helpers; ++id) wakes_[static_cast<std::size_t>(id - 1)]->notify_one();
        t_in_loop = true;
        const bool was_alone = t_alone;
        t_alone = false;
        run_blocks(0);
        t_alone = was_alone;
        t_in_loop = false;
        std::exception_ptr error;
        {
            // Every block is taken (or the loop stopped): the loop waits only
            // for the workers still running a block. One not yet woken (on a
            // busy machine, for longer than the loop took) finds the loop
            // closed and passes it by, rather than holding up the caller.
            std::unique_lock<std::mutex> lock(mutex_);
            open_ = false;
            done_.wait(lock, [this] { return active_ == 0; });
            body_ = nullptr;
            error = error_;
            error_ = nullptr;
        }
        if (error) std::rethrow_exception(error);
    }

private:
    // Workers 1 .. wanted, as many as could be started (a thread that cannot
    // be had only means fewer helpers).
    int start_workers(int wanted) {
        if (wanted > kMaxThreads - 1) wanted = kMaxThreads - 1;
        while (static_cast<int>(workers_.size()) < wanted) {
            const int id = static_cast<int>(workers_.size()) + 1;
            try {
                if (wakes_.size() < static_cast<std::size_t>(id))
                    wakes_.push_back(std::make_unique<std::condition_variable>());
                std::condition_variable *wake = wakes_[static_cast<std::size_t>(id - 1)].get();
                workers_.emplace_back([this, id, wake] { worker_main(id, *wake); });
            } catch (...) {
                break;
            }
        }
        const int have = static_cast<int>(workers_.size());
        if (wanted <= 0) return 0;
        return wanted < have ? wanted : have;
    }

    void worker_main(int id, std::condition_variable &wake) {
        t_in_loop = true;
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            // A loop that does not use this worker passes it by.
            wake.wait(lock, [&] { return quit_ || (generation_ != seen && id <= helpers_); });
            if (quit_) return;
            seen = generation_;
            if (!open_) continue;
            ++active_;
            lock.unlock();
            run_blocks(id);
            lock.lock();
            if (--active_ == 0) done_.notify_all();
        }
    }

    void run_blocks(int worker) {
#ifndef NDEBUG
        std::size_t last = 0;
        bool any = false;
#endif
        for (;;) {
            if (stop_.load(std::memory_order_relaxed)) return;
            const std::size_t block = next_.fetch_add(1, std::memory_order_relaxed);
            if (block >= count_) return;
#ifndef NDEBUG
            // The ordering guarantee (see pool.h): one counter, taken upwards.
            assert(!any || block > last);
            last = block;
            any = true;
#endif
            try {
                (*body_)(block, worker);
            } catch (...) {
                std::lock_guard<std::mutex> lock(error_mutex_);
                if (!error_ || block < error_block_) {
                    error_ = std::current_exception();
                    error_block_ = block;
                }
                stop_.store(true, std::memory_order_relaxed);
            }
        }
    }

    std::mutex mutex_;  // the fields below, up to error_mutex_
    std::vector<std::unique_ptr<std::condition_variable>> wakes_;  // one per worker
    std::condition_variable done_;
    std::vector<std::thread> workers_;
    std::uint64_t generation_ = 0;
    const BlockBody *body_ = nullptr;
    std::size_t count_ = 0;
    int helpers_ = 0;
    int active_ = 0;     // workers inside the current loop's blocks
    bool open_ = false;  // workers may still join the current loop
    bool quit_ = false;

    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::mutex error_mutex_;
    std::exception_ptr error_;
    std::size_t error_block_ = 0;
};

// The library's pools: one per loop running at the same time, each with
// workers of its own, made when every pool is held by another thread's loop
// and kept for the life of the library. Concurrent calls thus each get the
// threads they ask for rather than one thread beside a call that holds the
// only pool; the blocks, hence the bits, are the same either way.
class Pools {
public:
    // A pool no other loop holds, now the caller's; null when none could be
    // made (the caller then runs its loop inline).
    Pool *claim() noexcept {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Held &h : pools_)
            if (!h.busy) {
                h.busy = true;
                return h.pool.get();
            }
        try {
            pools_.push_back(Held{std::make_unique<Pool>(), true});
        } catch (...) {
            return nullptr;
        }
        return pools_.back().pool.get();
    }

    void give_back(const Pool *pool) noexcept {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Held &h : pools_)
            if (h.pool.get() == pool) h.busy = false;
    }

private:
    struct Held {
        std::unique_ptr<Pool> pool;
        bool busy;
    };
    std::mutex mutex_;
    std::vector<Held> pools_;
};

Pools &pools() {
#if defined(_WIN32)
    // Never destroyed: a DLL must not join threads while it is unloaded.
    static Pools *p = new Pools;
    return *p;
#else
    static Pools p;
    return p;
#endif
}

// Runs the loop on a pool of its own, given back however the loop ends.
// False when no pool could be had.
bool run_on_a_pool(std::size_t count, int threads, const BlockBody &body) {
    Pool *pool = pools().claim();
    if (pool == nullptr) return false;
    struct GiveBack {
        Pool *pool;
        ~GiveBack() { pools().give_back(pool); }
    } give_back{pool};
    pool->run(count, threads, body);
    return true;
}

void run_inline(std::size_t count, const BlockBody &body) {
    const bool was = t_in_loop;
    const bool was_alone = t_alone;
    t_in_loop = true;
    t_alone = true;
    try {
        for (std::size_t block = 0; block < count; ++block) body(block, 0);
    } catch (...) {
        t_in_loop = was;
        t_alone = was_alone;
        throw;
    }
    t_in_loop = was;
    t_alone = was_alone;
}

int processors() noexcept {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

// A whole number of at least 1 and nothing else, or 0.
int threads_from_environment() noexcept {
    const char *text = std::getenv("EMD_THREADS");
    if (text == nullptr || *text == '\0') return 0;
    long value = 0;
    for (const char *p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + (*p - '0');
        if (value > kMaxThreads) value = kMaxThreads;
    }
    return static_cast<int>(value);
}

}  // namespace

void parallel_for(std::size_t count, int threads, BlockBody body) {
    if (count == 0) return;
    if (threads > kMaxThreads) threads = kMaxThreads;
    if (static_cast<std::size_t>(threads) > count) threads = static_cast<int>(count);
    if (threads <= 1 || t_in_loop || !run_on_a_pool(count, threads, body)) run_inline(count, body);
}

bool loop_runs_alone() noexcept { return t_alone; }

int resolve_threads(int requested) noexcept {
    int n = requested > 0 ? requested : threads_from_environment();
    if (n <= 0) n = processors();
    return n > kMaxThreads ? kMaxThreads : n;
}

}  // namespace emd::detail
