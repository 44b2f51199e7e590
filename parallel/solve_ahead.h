// The spline solve of both envelopes run ahead of the pass that uses its
// second derivatives, as the leading tasks of that pass's loop (see
// pipeline.h). The solve's terms are formed in blocks of knots that any
// task may take; the forward sweep and the back substitution of each
// envelope are one chain each, and the back substitution publishes how far
// down its knots are final, which the pass's blocks wait for.
#ifndef EMD_PARALLEL_SOLVE_AHEAD_H
#define EMD_PARALLEL_SOLVE_AHEAD_H

#include <cstddef>

#include "core/real/block_passes.h"
#include "core/spline/solve.h"
#include "emd_core.h"
#include "parallel/pipeline.h"

namespace emd::detail {

// With threads, and knots enough to pay for waking the workers, the solve
// is taken apart and runs ahead of the pass that uses it; else both sweeps
// share a register on the calling thread (solve_both). Both give the single
// solve's bits.
inline bool solve_on_threads(const extr_record &r, int threads) noexcept {
    constexpr int kKnotsForThreads = 4096;
    return threads >= 2 && r.max_count >= kKnotsForThreads && r.min_count >= kKnotsForThreads;
}

// The terms of the solve are formed in blocks of knots: knots 1 .. count - 2
// have terms, block b holds knots lo .. hi - 1. The blocks' states live in
// the pass scratch (PassScratch::states, 4 per block of samples and 4 more:
// there are never more knots than samples).
constexpr int kKnotBlock = 8192;

inline std::size_t knot_blocks(int count) noexcept {
    return count <= 2 ? 0 : static_cast<std::size_t>((count - 2 + kKnotBlock - 1) / kKnotBlock);
}

struct KnotRange {
    int lo, hi;
};

inline KnotRange knot_block(int count, std::size_t b) noexcept {
    const int lo = 1 + static_cast<int>(b) * kKnotBlock;
    return KnotRange{lo, count - 1 - lo < kKnotBlock ? count - 1 : lo + kKnotBlock};
}

// Tasks 0 and 1 are the chains of the upper and the lower envelope: each
// sweeps its blocks of knots in order, forming a block's terms itself unless
// another task has claimed them, then substitutes back. Tasks 2 .. form the
// terms of the blocks not claimed yet, ahead of the chains. A block of the
// pass waits until the knots it reads are final and neither back
// substitution still reads the slots of the solve's scratch it writes its
// extrema's values to (from its first sample on); with the blocks from the
// last one down (lead_then_blocks), they run right behind the back
// substitutions.
class SolveAhead final : public KnotGate {
public:
    // Not `used`: no task to run (the solve was made before the pass).
    // ends: the spline's end conditions (not-a-knot needs 4 knots of each
    // kind, which the knots for threads are).
    SolveAhead(const extr_record &r, local_mean_record &w, int *states, bool used = true,
               SplineEnds ends = SplineEnds::natural) noexcept
        : r_(r), w_(w), upper_blocks_(used ? knot_blocks(r.max_count) : 0),
          lower_blocks_(used ? knot_blocks(r.min_count) : 0), claims_(states, upper_blocks_ + lower_blocks_),
          used_(used), ends_(ends) {}

    std::size_t tasks() const noexcept { return used_ ? 2 + upper_blocks_ + lower_blocks_ : 0; }

    void run(std::size_t task) noexcept {
        if (task >= 2) {
            const std::size_t b = task - 2;
            if (claims_.claim(b)) {
                form(b);
                claims_.done(b);
            }
            return;
        }
        const bool upper = task == 0;
        const int count = upper ? r_.max_count : r_.min_count;
        double *const d2 = upper ? w_.spline_d2 : w_.lower;
        double *const sweep = upper ? w_.spline_sweep : w_.upper;
        const std::size_t first = upper ? 0 : upper_blocks_, blocks = upper ? upper_blocks_ : lower_blocks_;
        d2[0] = 0.0;
        sweep[0] = 0.0;
        SweepCarry carry;
        DownwardProgress &final_from = upper ? upper_final_ : lower_final_;
        if (ends_ == SplineEnds::not_a_knot) {
            const double *const x = upper ? r_.max_time : r_.min_time;
            for (std::size_t b = 0; b < blocks; ++b) {
                claims_.ensure(first + b, [&] { form(first + b); });
                const KnotRange k = knot_block(count, b);
                spline_sweep_forward_range_not_a_knot(x, count, d2, sweep, k.lo, k.hi, carry);
            }
            spline_back_substitution_not_a_knot(x, count, d2, sweep, [&](int k) { final_from.publish(k); });
            return;
        }
        for (std::size_t b = 0; b < blocks; ++b) {
            claims_.ensure(first + b, [&] { form(first + b); });
            const KnotRange k = knot_block(count, b);
            spline_sweep_forward_range(d2, sweep, k.lo, k.hi, carry);
        }
        spline_back_substitution(count, d2, sweep, [&](int k) { final_from.publish(k); });
    }

    void wait(int upper_first, int lower_first, int first_sample) const noexcept override {
        const int upper_needed = upper_first < first_sample ? upper_first : first_sample;
        const int lower_needed = lower_first < first_sample ? lower_first : first_sample;
        spin_until([&] { return upper_final_.reached(upper_needed) && lower_final_.reached(lower_needed); });
    }

private:
    // The terms of unit b: a block of the upper envelope's knots (into
    // spline_d2 and spline_sweep), then those of the lower one (into `lower`
    // and `upper`).
    void form(std::size_t b) noexcept {
        if (b < upper_blocks_) {
            const KnotRange k = knot_block(r_.max_count, b);
            spline_sweep_terms(r_.max_time, r_.max_value, k.lo, k.hi, w_.spline_d2, w_.spline_sweep);
        } else {
            const KnotRange k = knot_block(r_.min_count, b - upper_blocks_);
            spline_sweep_terms(r_.min_time, r_.min_value, k.lo, k.hi, w_.lower, w_.upper);
        }
    }

    const extr_record &r_;
    local_mean_record &w_;
    std::size_t upper_blocks_, lower_blocks_;
    Claims claims_;
    bool used_;
    SplineEnds ends_;
    DownwardProgress upper_final_, lower_final_;
};

}  // namespace emd::detail

#endif  // EMD_PARALLEL_SOLVE_AHEAD_H
