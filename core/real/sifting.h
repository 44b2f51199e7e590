// The hot path of the real sifting loop: the chain of `mean_and_amplitude`
// and the subtraction of the mean, in fewer passes over the signal, whose
// records and plan of blocks are here and whose kernels over one block are
// in block_passes.h. Every pass gives bit for bit what the chain of
// exported routines gives.
#ifndef EMD_CORE_REAL_SIFTING_H
#define EMD_CORE_REAL_SIFTING_H

#include <cstddef>

#include "emd_core.h"

namespace emd::detail {

// Appends extrema from slot 2; finish() stores the counts.
class ExtremaWriter {
public:
    explicit ExtremaWriter(extr_record &record) noexcept : record_(record) {}

    void minimum(double tau, double value) noexcept {
        record_.min_time[mins_ + 2] = tau;
        record_.min_value[mins_ + 2] = value;
        ++mins_;
    }
    void maximum(double tau, double value) noexcept {
        record_.max_time[maxs_ + 2] = tau;
        record_.max_value[maxs_ + 2] = value;
        ++maxs_;
    }

    void finish() noexcept {
        record_.min_count = mins_;
        record_.max_count = maxs_;
    }

private:
    extr_record &record_;
    int mins_ = 0;
    int maxs_ = 0;
};

// Where the extrema listed in a record sit among the samples: max_at[j] is
// the sample of the maximum listed in slot 2 + j (before the mirror
// extension), min_at[j] likewise; maxs and mins are the counts found.
// Each array holds a count of samples.
struct ExtremaSamples {
    int *max_at = nullptr;
    int *min_at = nullptr;
    int maxs = 0;
    int mins = 0;
};

// An envelope for the means: `interpolation` through nk knots, except that
// nk = 0 gives NaN everywhere instead of leaving out as it was, so that the
// mean is defined by the call alone.
void envelope(double *out, const double *x, const double *y, int nk, const double *t, int n, double *d2,
              double *sweep) noexcept;

// The knots of one kind an envelope may use: none when the record has no
// extremum of one kind or the other (the mirror extension then leaves the
// record as it was, slots 0 and 1 unset, and neither envelope is defined:
// both are NaN, whatever the arrays held before).
inline int usable_knots(const extr_record &record, int count) noexcept {
    return record.min_count > 0 && record.max_count > 0 ? count : 0;
}

// Fewer than this many extrema in all and the signal has no envelopes.
constexpr int kFewestExtrema = 7;

inline bool too_few_extrema(const extr_record &record) noexcept {
    return record.min_count + record.max_count < kFewestExtrema;
}

// The drivers' passes go over the samples a block at a time: blocks of
// kPassBlock samples from sample 0, fixed by n alone, each on whichever
// thread takes it. A block lists the extrema among its inner samples into
// its own part of the scratch; the extrema on block edges and the join of
// the lists, in block order, come after, so the lists are the same for any
// number of threads.
constexpr int kPassBlock = 16384;

inline int pass_blocks(int n) noexcept { return n <= 0 ? 0 : (n - 1) / kPassBlock + 1; }

inline std::size_t pass_scratch_states(int n) noexcept { return 4 * static_cast<std::size_t>(pass_blocks(n)) + 4; }

// What the passes need beside the record: n slots of each kind for the
// blocks' lists, 4 counts per block, 4 per block and 4 more for the
// states of the spline solve's blocks of knots (kPassScratchStates), and
// one per block for the sign changes.
struct PassScratch {
    int *max_at = nullptr;
    int *min_at = nullptr;
    int *counts = nullptr;
    int *states = nullptr;
    // One per block: the sign changes a block's scan counted, when a pass
    // counts them.
    int *crossings = nullptr;
    // t[i] is double(i) bit for bit, for every i: the passes compute the
    // instants instead of reading them.
    bool index_instants = false;
};

}  // namespace emd::detail

#endif  // EMD_CORE_REAL_SIFTING_H
