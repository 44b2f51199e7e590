/*
 * Computes members in parallel and folds their rows into the caller's sums through a ring of
 * slots. run_members sizes the ring and starts the pool; each pool call enters Loop::member, which
 * waits for its slot, computes, marks the slot finished and perhaps adds what is pending. One
 * mutex guards the flags and counters, while the slot buffers and the sums are used outside it: a
 * slot belongs to its member until marked finished, then to the one adding thread until the added
 * count moves past it. outcome() is read after the pool has returned.
 */
#include "ensemble/member_loop.h"

#include <condition_variable>
#include <mutex>
#include <vector>

#include "parallel/pool.h"

namespace emd::detail {
namespace {

class Loop {
public:
    Loop(int members, int slots, std::size_t doubles, int counts, MemberTask &task, double *sum,
         long long *count_sum, const ProgressReport &progress) noexcept
        : members_(members), slots_(slots), doubles_(doubles), counts_(counts), task_(task), sum_(sum),
          count_sum_(count_sum), progress_(progress) {}

    // False when the slots could not be had.
    bool allocate() noexcept {
        const auto s = static_cast<std::size_t>(slots_);
        // Guards the product of slots and doubles against wrapping; zero doubles would otherwise
        // divide by zero.
        if (doubles_ != 0 && s > static_cast<std::size_t>(-1) / doubles_) return false;
        values_ = HeapArray<double>(s * doubles_);
        counts_buffer_ = HeapArray<long long>(s * static_cast<std::size_t>(counts_));
        finished_ = HeapArray<char>(s);
        if (!values_ || !counts_buffer_ || !finished_) return false;
        // A flag left set would let the adder take a slot no member has filled.
        for (std::size_t k = 0; k < s; ++k) finished_[k] = 0;
        return true;
    }

    // With 4 slots, member 5 uses slot 1 and waits until added_ reaches 2, that is, until member 1
    // has left that slot.
    void member(int m, int worker) noexcept {
        const int slot = m % slots_;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Testing halted() here releases waiting workers after a stop or failure; the member
            // they wait for may then never be added.
            slot_free_.wait(lock, [&] { return halted() || m - added_ < slots_; });
            if (halted()) return;
        }
        // The wait above gave this slot to member m alone, so its buffers are filled without the
        // lock.
        const MemberRows out{values_.get() + static_cast<std::size_t>(slot) * doubles_,
                             counts_buffer_.get() + static_cast<std::size_t>(slot) * counts_};
        const int status = task_.run(m, worker, out);
        std::unique_lock<std::mutex> lock(mutex_);
        if (status != EMD_OK) {
            // Keeps the status of the lowest failing member seen: if 7 fails first and 5 after it,
            // 5 is reported.
            if (failure_ == EMD_OK || m < failed_member_) {
                failure_ = status;
                failed_member_ = m;
            }
            slot_free_.notify_all();
            return;
        }
        finished_[static_cast<std::size_t>(slot)] = 1;
        // Only one thread adds at a time. A worker that finds adding_ set can leave, because its
        // flag was set under the mutex and the adder checks the flags again under it before giving
        // up.
        if (!adding_) {
            adding_ = true;
            while (!halted() && finished_[static_cast<std::size_t>(added_ % slots_)] != 0) {
                const auto s = static_cast<std::size_t>(added_ % slots_);
                // The addition runs unlocked so that other members can start or finish meanwhile;
                // adding_ keeps a second adder out.
                lock.unlock();
                add(s);
                lock.lock();
                // Cleared before added_ advances, since that advance lets the slot's next member
                // in.
                finished_[s] = 0;
                ++added_;
                slot_free_.notify_all();
            }
            adding_ = false;
        }
        lock.unlock();
        if (worker == 0) report();
    }

    // On the calling thread: the progress so far, and a stop when asked.
    void report() noexcept {
        // The count is copied under the lock and the callback runs without it, so a slow callback
        // does not hold up the workers.
        int added = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            added = added_;
        }
        if (progress_.report(added)) {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            slot_free_.notify_all();
        }
    }

    // Takes no lock, so it is valid only once the workers are done. A failure outranks a stop, and
    // a stop that came after the last addition still gives EMD_OK.
    LoopOutcome outcome() const noexcept {
        LoopOutcome o;
        o.added = added_;
        if (failure_ != EMD_OK)
            o.status = failure_;
        else if (added_ < members_)
            o.status = EMD_STOPPED;
        return o;
    }

private:
    // Callers hold mutex_.
    bool halted() const noexcept { return stop_ || failure_ != EMD_OK; }

    // Called by the thread that set adding_, without the lock. Floating-point sums depend on their
    // order, hence one slot at a time in member order.
    void add(std::size_t slot) noexcept {
        const double *v = values_.get() + slot * doubles_;
        for (std::size_t i = 0; i < doubles_; ++i) sum_[i] += v[i];
        const long long *c = counts_buffer_.get() + slot * static_cast<std::size_t>(counts_);
        for (int i = 0; i < counts_; ++i) count_sum_[i] += c[i];
    }

    int members_;
    int slots_;
    std::size_t doubles_;
    int counts_;
    MemberTask &task_;
    double *sum_;
    long long *count_sum_;
    const ProgressReport &progress_;

    HeapArray<double> values_;
    HeapArray<long long> counts_buffer_;
    HeapArray<char> finished_;

    std::mutex mutex_;
    std::condition_variable slot_free_;
    // Both the number of members in the sums and the index of the next one to add.
    int added_ = 0;
    bool adding_ = false;
    bool stop_ = false;
    int failure_ = EMD_OK;
    int failed_member_ = 0;
};

}  // namespace

LoopOutcome run_members(int members, int threads, std::size_t doubles, int counts, MemberTask &task, double *sum,
                        long long *count_sum, const ProgressReport &progress) noexcept {
    // An empty ensemble succeeds with nothing added and no progress call.
    if (members <= 0) return {};
    // After this cap, 4 threads and 100 members get 8 slots, while 4 threads and 5 members get 5.
    if (threads > members) threads = members;
    if (threads < 1) threads = 1;
    // Two slots per thread keep a worker busy while an earlier member ends.
    const int slots = threads == 1 ? 1 : (2 * threads < members ? 2 * threads : members);
    Loop loop(members, slots, doubles, counts, task, sum, count_sum, progress);
    if (!loop.allocate()) return {EMD_ERR_NO_MEMORY, 0};
    auto body = [&loop](std::size_t member, int worker) { loop.member(static_cast<int>(member), worker); };
    try {
        parallel_for(static_cast<std::size_t>(members), threads, body);
    } catch (...) {
        return {EMD_ERR_INTERNAL, 0};  // defensive: the bodies do not throw
    }
    LoopOutcome outcome = loop.outcome();
    // Every member done: the last report may still ask to stop what follows.
    if (outcome.status == EMD_OK) outcome.stop_asked = progress.report(outcome.added);
    return outcome;
}

}  // namespace emd::detail
