// The real sifting passes as single-threaded kernels over one block of
// samples, and the join of the blocks' lists of extrema, for whoever runs
// them over a signal's blocks (the schedule is not the kernels' concern).
// Every kernel writes only its block's samples and its block's part of the
// scratch, so blocks may run in any order and side by side; the join of the
// lists, in block order, makes them the lists of the whole signal.
#ifndef EMD_CORE_REAL_BLOCK_PASSES_H
#define EMD_CORE_REAL_BLOCK_PASSES_H

#include <cstddef>

#include "core/real/sifting.h"
#include "core/spline/solve.h"
#include "emd_core.h"

namespace emd::detail {

// Samples begin .. end - 1 of a pass.
struct Block {
    int begin, end;
};

// Block b of the passes over n samples (see kPassBlock).
inline Block block_of(std::size_t b, int n) noexcept {
    const int begin = static_cast<int>(b) * kPassBlock;
    return Block{begin, n - begin < kPassBlock ? n : begin + kPassBlock};
}

// A block's own lists of the extrema among its inner samples (begin + 1 ..
// end - 2, whose neighbours are both in the block), appended to as the
// pass goes over the block.
// `equal` tells whether two neighbours in the block were found equal (a
// block too short for an inner sample says so unseen): without any, no
// listed extremum can touch a run.
struct InnerExtrema {
    int *min_at;
    int *max_at;
    // When not null, the values of the listed samples beside them, taken
    // while the block is in cache, so that the join need not read z again.
    double *min_value;
    double *max_value;
    // When not null, their instants too (t[i], or i itself when `instants`
    // is null): the lists are then the record's own.
    double *min_time = nullptr;
    double *max_time = nullptr;
    const double *instants = nullptr;
    int mins = 0;
    int maxs = 0;
    bool equal = false;
    // When set, scan() also counts the sign changes between samples i - 1
    // and i for lo <= i < hi into `crossings` (see zero_crossings).
    bool count_crossings = false;
    long long crossings = 0;

    // Samples lo .. hi - 1, z read from lo - 1 to hi; the neighbours
    // compared are those of samples lo .. hi and the ones before them.
    void scan(const double *z, int lo, int hi) noexcept;
    void scan_inner(const double *z, Block k) noexcept { scan(z, k.begin + 1, k.end - 1); }
};

// Per sample, room for the values of a block's inner extrema (see
// InnerExtrema), or none.
struct InnerValues {
    double *min = nullptr;
    double *max = nullptr;
};

// The list-making kernels, each over block k, listing the extrema of its
// inner samples into `inner` once z holds its new values there:
//   copy_block: z = x; scan_block: z as it is; subtract_block: z -= m.
void copy_block(const double *x, double *z, Block k, InnerExtrema &inner) noexcept;
void scan_block(const double *z, Block k, InnerExtrema &inner) noexcept;
void subtract_block(double *z, const double *m, Block k, InnerExtrema &inner) noexcept;
// z -= (lower + upper) * 0.5 over the block, then its inner extrema.
void subtract_envelopes_block(double *z, const double *upper, const double *lower, Block k,
                              InnerExtrema &inner) noexcept;

// The lists of a pass's blocks made one: the extrema of the samples on the
// blocks' edges put between the blocks' own, in sample order, into the
// record and `at`, then the runs of equal samples settled. Either the whole
// signal is one block (whole(), then finish_whole()), or every block b gets
// block(b), and once all have run and kept(b) their counts, place() sets
// where each block's extrema go, join(b) puts each block's (any order, side
// by side) and finish() settles the runs.
class ListJoin {
public:
    // crossings: when not null, gets the sign changes of z between
    // neighbouring samples (0 counted as positive), as zero_crossings
    // counts them, the blocks' own counts joined with those across their
    // edges (scratch.crossings holds one per block).
    ListJoin(const double *t, const double *z, int n, extr_record &record, ExtremaSamples &at,
             PassScratch &scratch, InnerValues values = {}, long long *crossings = nullptr) noexcept
        : t_(t), z_(z), n_(n), record_(record), at_(at), scratch_(scratch), values_(values), crossings_(crossings) {}

    // The record's own lists, for a signal made one block.
    InnerExtrema whole() const noexcept;
    void finish_whole(const InnerExtrema &whole) noexcept;

    // Block b's part of the scratch, and the counts it found.
    InnerExtrema block(std::size_t b) const noexcept;
    void kept(std::size_t b, const InnerExtrema &inner) noexcept;
    void place(std::size_t blocks) noexcept;
    void join(std::size_t b) noexcept;
    void finish() noexcept;

private:
    const double *t_;
    const double *z_;
    int n_;
    extr_record &record_;
    ExtremaSamples &at_;
    PassScratch &scratch_;
    InnerValues values_;
    long long *crossings_;
    bool equal_ = false;  // two equal neighbours anywhere in the signal
};

// What a block of an envelope pass waits for before it reads the second
// derivatives, when the solve runs beside the pass: wait() returns once
// the second derivatives of the upper envelope's knots from upper_first on
// and of the lower one's from lower_first on are final, and the solve no
// longer reads its scratch from slot first_sample on (where the pass puts
// its extrema's values). Without a gate the solve is complete before.
class KnotGate {
public:
    virtual void wait(int upper_first, int lower_first, int first_sample) const noexcept = 0;

protected:
    ~KnotGate() = default;
};

// Fewer than two knots of a kind (a record the mirror extension left as it
// was): no spline to solve, and the envelopes are those of `interpolation`
// (NaN without knots), formed whole on one thread by the *_unsolved forms.
inline bool too_few_knots(const extr_record &r) noexcept { return r.max_count < 2 || r.min_count < 2; }

// Both solves on one thread, side by side in one register: the upper
// envelope's second derivatives into spline_d2, the lower one's into
// `lower` (spline_sweep and `upper` their scratch).
void solve_both(const extr_record &r, local_mean_record &w, SplineEnds ends = SplineEnds::natural) noexcept;

// Mean and amplitude over block k as `mean_and_amplitude` forms them;
// returns how many samples have |mean| > threshold * |amplitude|. A null
// amplitude: the mean alone, and 0.
long long mean_amplitude_block(const double *t, bool index_instants, int n, const extr_record &knots,
                               const ExtremaSamples &at, const local_mean_record &workspace, double *mean,
                               double *amplitude, double threshold, Block k, const KnotGate *gate) noexcept;
long long mean_amplitude_unsolved(const double *t, int n, const extr_record &knots, local_mean_record &workspace,
                                  double *mean, double *amplitude, double threshold,
                                  SplineEnds ends = SplineEnds::natural) noexcept;

// z -= the mean over block k, listing the extrema of its inner samples
// into `inner` while each piece is still in cache.
void subtract_mean_block(const double *t, bool index_instants, int n, const extr_record &knots,
                         const ExtremaSamples &at, const local_mean_record &workspace, double *z, Block k,
                         InnerExtrema &inner, const KnotGate *gate) noexcept;
void subtract_mean_unsolved(const double *t, int n, const extr_record &knots, local_mean_record &workspace,
                            double *z, SplineEnds ends = SplineEnds::natural) noexcept;

}  // namespace emd::detail

#endif  // EMD_CORE_REAL_BLOCK_PASSES_H
