// Running the members of an ensemble on the pool and adding their rows in
// member order.
//
// Member m writes its rows into slot m % S of S buffers, and may start only
// once member m - S has been added: the lowest member not yet added always
// has its slot, so the loop never waits on itself, and memory is S buffers
// whatever the ensemble's size. Whoever finishes the lowest pending member
// adds every finished member from there on, one after the other, so the sum
// is ((m0 + m1) + m2) + ... for any thread count.
#ifndef EMD_ENSEMBLE_MEMBER_LOOP_H
#define EMD_ENSEMBLE_MEMBER_LOOP_H

#include <cstddef>

#include "core/alloc.h"
#include "emd.h"

namespace emd::detail {

// What one member hands over: `doubles` values and `counts` iteration counts.
struct MemberRows {
    double *values;
    long long *iterations;
};

// Asked by a running member between its sifting iterations: true when the
// run halts and the member is to give up (EMD_STOPPED). On worker 0, the
// calling thread, each question also hands the progress so far to the
// caller's callback, so that a stop asked there reaches every worker within
// one iteration rather than one member.
class MemberStop {
public:
    virtual bool asked(int worker) noexcept = 0;

protected:
    ~MemberStop() = default;
};

// The member computation: status of member `member` on `worker` (0 is the
// calling thread), which writes every value and count of out, or
// EMD_STOPPED when stop said so (out then holds nothing of use).
class MemberTask {
public:
    virtual ~MemberTask() = default;
    virtual int run(int member, int worker, MemberRows out, MemberStop &stop) noexcept = 0;
};

// Progress of the whole run, reported on the calling thread only.
struct ProgressReport {
    emd_ensemble_progress_fn progress = nullptr;
    void *user = nullptr;
    long long done_before = 0;  // members of earlier stages
    long long total = 0;

    // True when the callback asked to stop.
    bool report(long long done_now) const noexcept {
        return progress != nullptr && progress(user, done_before + done_now, total) != 0;
    }
};

struct LoopOutcome {
    int status = EMD_OK;  // EMD_OK, EMD_STOPPED or the lowest failing member's status
    int added = 0;        // members in the sums
    bool stop_asked = false;  // every member done, and the last report asked to stop what follows
};

// Runs members 0 .. members - 1 of task on `threads` threads and adds their
// values into sum[0 .. doubles) and their counts into count_sum[0 ..
// counts), both as the caller left them, in member order. On EMD_STOPPED
// the sums hold the members added, which are the first `added`: a member
// given up half way is left out, and so is every member after it.
LoopOutcome run_members(int members, int threads, std::size_t doubles, int counts, MemberTask &task, double *sum,
                        long long *count_sum, const ProgressReport &progress) noexcept;

}  // namespace emd::detail

#endif  // EMD_ENSEMBLE_MEMBER_LOOP_H
