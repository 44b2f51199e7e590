#include "ensemble/member_loop.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>

#include "parallel/pool.h"

namespace emd::detail {
namespace {

// The sums are added a chunk at a time, so that while member m adds chunk
// c, member m + 1 can add chunk c - 1: the additions of several members go
// on side by side, each chunk still receiving the members in order.
constexpr std::size_t kChunk = 16384;

enum SlotState : char { computing = 0, finished = 1, claimed = 2 };

class Loop final : public MemberStop {
public:
    Loop(int members, int slots, std::size_t doubles, int counts, MemberTask &task, double *sum,
         long long *count_sum, const ProgressReport &progress) noexcept
        : members_(members), slots_(slots), doubles_(doubles), counts_(counts), task_(task), sum_(sum),
          count_sum_(count_sum), progress_(progress),
          chunks_(doubles == 0 ? 1 : static_cast<int>((doubles + kChunk - 1) / kChunk)) {}

    // False when the slots could not be had.
    bool allocate() noexcept {
        const auto s = static_cast<std::size_t>(slots_);
        if (doubles_ != 0 && s > static_cast<std::size_t>(-1) / sizeof(double) / doubles_) return false;
        values_ = HeapArray<double>(s * doubles_);
        counts_buffer_ = HeapArray<long long>(s * static_cast<std::size_t>(counts_));
        state_ = HeapArray<char>(s);
        chunk_next_ = HeapArray<int>(static_cast<std::size_t>(chunks_));
        wakes_.reset(new (std::nothrow) std::condition_variable[s]);
        if (!values_ || !counts_buffer_ || !state_ || !chunk_next_ || !wakes_) return false;
        for (std::size_t k = 0; k < s; ++k) state_[k] = computing;
        for (int c = 0; c < chunks_; ++c) chunk_next_[static_cast<std::size_t>(c)] = 0;
        return true;
    }

    void member(int m, int worker) noexcept {
        {
            // Members start in order, each once its slot is free: the
            // members started are always 0 .. started_ - 1, and each of them
            // that finishes is added, even after a stop, unless one before
            // it gave up.
            std::unique_lock<std::mutex> lock(mutex_);
            slot_wake(m).wait(lock, [&] { return halted() || (started_ == m && m - added_ < slots_); });
            if (halted()) return;
            ++started_;
            slot_wake(m + 1).notify_all();
        }
        const int status = task_.run(m, worker, rows(m), *this);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Given up half way: the members after this one are never
            // added, as each waits to be added behind it.
            if (status == EMD_STOPPED) return;
            if (status != EMD_OK) {
                if (failure_ == EMD_OK || m < failed_member_) {
                    failure_ = status;
                    failed_member_ = m;
                }
                halt_ = true;
                wake_everyone();
                return;
            }
            // Added by this thread behind the member before, when that one
            // is being added already; else by whoever adds that one.
            if (m > 0 && state(m - 1) != claimed && added_ < m) {
                state(m) = finished;
                return;
            }
            state(m) = claimed;
        }
        for (int next = m; next >= 0;) next = add_member(next);
        if (worker == 0) report();
    }

    // On the calling thread: the progress so far, and a stop when asked.
    void report() noexcept {
        int added = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            added = added_;
        }
        if (progress_.report(added)) {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            halt_ = true;
            wake_everyone();
        }
    }

    bool asked(int worker) noexcept override {
        if (worker == 0 && progress_.progress != nullptr) report();
        return halt_.load(std::memory_order_relaxed);
    }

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
    bool halted() const noexcept { return stop_ || failure_ != EMD_OK; }

    // Whoever waits for member m (to start it, or to add it behind member
    // m - 1) waits on its slot's own condition variable, so that a change
    // wakes only the threads it concerns.
    std::condition_variable &slot_wake(int m) noexcept { return wakes_[static_cast<std::size_t>(m % slots_)]; }
    void wake_everyone() noexcept {
        for (int k = 0; k < slots_; ++k) wakes_[static_cast<std::size_t>(k)].notify_all();
    }
    char &state(int m) noexcept { return state_[static_cast<std::size_t>(m % slots_)]; }

    MemberRows rows(int m) const noexcept {
        const auto slot = static_cast<std::size_t>(m % slots_);
        return {values_.get() + slot * doubles_, counts_buffer_.get() + slot * static_cast<std::size_t>(counts_)};
    }

    // Adds claimed member m chunk by chunk, each once member m - 1 has added
    // it. Returns the next member when it is finished and left to this
    // thread (now claimed), else -1.
    int add_member(int m) noexcept {
        const MemberRows out = rows(m);
        for (int c = 0; c < chunks_; ++c) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                slot_wake(m).wait(lock,
                                  [&] { return failure_ != EMD_OK || chunk_next_[static_cast<std::size_t>(c)] == m; });
                if (failure_ != EMD_OK) return -1;
            }
            const std::size_t from = static_cast<std::size_t>(c) * kChunk;
            const std::size_t to = from + kChunk < doubles_ ? from + kChunk : doubles_;
            for (std::size_t i = from; i < to; ++i) sum_[i] += out.values[i];
            if (c == 0)
                for (int i = 0; i < counts_; ++i) count_sum_[i] += out.iterations[i];
            std::lock_guard<std::mutex> lock(mutex_);
            chunk_next_[static_cast<std::size_t>(c)] = m + 1;
            slot_wake(m + 1).notify_all();
            if (c == chunks_ - 1) {
                added_ = m + 1;
                state(m) = computing;
                // A slot is free: the next member may start.
                slot_wake(started_).notify_all();
                if (m + 1 < members_ && m + 1 < started_ && state(m + 1) == finished) {
                    state(m + 1) = claimed;
                    return m + 1;
                }
            }
        }
        return -1;
    }

    int members_;
    int slots_;
    std::size_t doubles_;
    int counts_;
    MemberTask &task_;
    double *sum_;
    long long *count_sum_;
    const ProgressReport &progress_;
    int chunks_;

    HeapArray<double> values_;
    HeapArray<long long> counts_buffer_;
    HeapArray<char> state_;
    HeapArray<int> chunk_next_;  // per chunk: the members added to it

    std::mutex mutex_;
    std::unique_ptr<std::condition_variable[]> wakes_;  // one per slot
    int started_ = 0;
    int added_ = 0;
    bool stop_ = false;
    int failure_ = EMD_OK;
    std::atomic<bool> halt_{false};  // stop_ or a failure, for members to poll without the lock
    int failed_member_ = 0;
};

}  // namespace

LoopOutcome run_members(int members, int threads, std::size_t doubles, int counts, MemberTask &task, double *sum,
                        long long *count_sum, const ProgressReport &progress) noexcept {
    if (members <= 0) return {};
    if (threads > members) threads = members;
    if (threads < 1) threads = 1;
    // A slot per thread and two more: a worker whose member waits for an
    // earlier one to be added starts another meanwhile.
    const int slots = threads == 1 ? 1 : (threads + 2 < members ? threads + 2 : members);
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
