// Fused passes of the real sifting loop (see sifting.h).
#include "core/real/sifting.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/runs.h"
#include "core/spline/cursor.h"
#include "core/spline/envelope_fill.h"
#include "core/spline/solve.h"
#include "parallel/pool.h"

// The passes over every sample, built twice on x86-64 ELF systems: for
// processors with AVX2 (twice the lanes per instruction) and for any
// other, the loader picking one. Both compute the same operations on the
// same values, so give the same bits. Not under ThreadSanitizer, whose
// runtime is not up yet when the loader runs the choosing code. Clang
// refuses `flatten` on a cloned function; it inlines the small helpers of
// these passes anyway.
#if defined(__x86_64__) && defined(__ELF__) && defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define EMD_SAMPLE_PASS __attribute__((target_clones("avx2", "default")))
#elif defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#define EMD_SAMPLE_PASS __attribute__((flatten, target_clones("avx2", "default")))
#else
#define EMD_SAMPLE_PASS
#endif

namespace emd::detail {

namespace {

// How each of `count` samples (count <= 64) compares with the one before:
// bit b of `falls` set when p[b] <= p[b - 1], of `rises` when
// p[b] >= p[b - 1]. A comparison with a NaN is false both ways, as in the
// scalar tests; equal samples set both bits.
inline void compare_block(const double *p, int count, std::uint64_t &falls, std::uint64_t &rises) noexcept {
    std::uint64_t lo = 0, hi = 0;
    int b = 0;
#if defined(__SSE2__)
    for (; b + 2 <= count; b += 2) {
        const __m128d here = _mm_loadu_pd(p + b);
        const __m128d before = _mm_loadu_pd(p + b - 1);
        lo |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmple_pd(here, before))) << b;
        hi |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmpge_pd(here, before))) << b;
    }
#endif
    for (; b < count; ++b) {
        lo |= static_cast<std::uint64_t>(p[b] <= p[b - 1]) << b;
        hi |= static_cast<std::uint64_t>(p[b] >= p[b - 1]) << b;
    }
    falls = lo;
    rises = hi;
}

// The extrema among samples lo .. hi - 1 (1 <= lo, hi <= n - 1; z read from
// lo - 1 to hi), their samples appended to min_at and max_at. The tests
// run 64 samples at a time without a branch per sample: sample i is a
// minimum when it falls from i - 1 and i + 1 rises from it (z[i + 1] >=
// z[i] is z[i] <= z[i + 1]), a maximum when it rises and i + 1 falls. A
// group of samples base..base+63 needs the comparisons of base..base+64:
// those of base come from the group before. `equal` is set when a sample
// lo .. hi equals the one before it (both comparisons hold).
inline void scan_range(const double *z, int lo, int hi, int *min_at, int *max_at, int &mins, int &maxs,
                       bool &equal) noexcept {
    const auto end = static_cast<std::size_t>(hi);
    const auto first = static_cast<std::size_t>(lo);
    std::uint64_t fell = z[first] <= z[first - 1], rose = z[first] >= z[first - 1];
    std::uint64_t equals = fell & rose;
    int found_min = 0, found_max = 0;
    for (std::size_t base = first; base < end; base += 64) {
        const int count = static_cast<int>(std::min<std::size_t>(64, end - base));
        std::uint64_t falls, rises;  // of samples base+1..base+count
        if (count == 64)
            compare_block(z + base + 1, 64, falls, rises);
        else
            compare_block(z + base + 1, count, falls, rises);
        equals |= falls & rises;
        std::uint64_t minima = ((falls << 1) | fell) & rises;
        std::uint64_t maxima = ((rises << 1) | rose) & falls;
        while (minima != 0) {
            min_at[found_min++] = static_cast<int>(base + static_cast<std::size_t>(__builtin_ctzll(minima)));
            minima &= minima - 1;
        }
        while (maxima != 0) {
            max_at[found_max++] = static_cast<int>(base + static_cast<std::size_t>(__builtin_ctzll(maxima)));
            maxima &= maxima - 1;
        }
        fell = falls >> 63;
        rose = rises >> 63;
    }
    mins = found_min;
    maxs = found_max;
    if (equals != 0) equal = true;
}

// The tests of `extr` on one sample between its neighbours.
inline bool is_minimum(const double *z, int i) noexcept { return z[i] <= z[i - 1] && z[i] <= z[i + 1]; }
inline bool is_maximum(const double *z, int i) noexcept { return z[i] >= z[i - 1] && z[i] >= z[i + 1]; }

// The lists of a record and their samples, for collapse_runs.
template <class Instants>
class RealLists {
public:
    RealLists(Instants t, const double *z, extr_record &record, ExtremaSamples &at) noexcept
        : t_(t), z_(z), r_(record), at_(at) {}

    int count(int kind) const noexcept { return kind == kRunMinima ? at_.mins : at_.maxs; }
    int sample(int kind, int j) const noexcept { return samples(kind)[j]; }
    double value(int i) const noexcept { return z_[i]; }
    void move(int kind, int from, int to) noexcept {
        times(kind)[to] = times(kind)[from];
        values(kind)[to] = values(kind)[from];
        samples(kind)[to] = samples(kind)[from];
    }
    void put(int kind, int to, int i) noexcept {
        times(kind)[to] = t_[i];
        values(kind)[to] = z_[i];
        samples(kind)[to] = i;
    }
    void set_count(int kind, int count) noexcept {
        if (kind == kRunMinima)
            r_.min_count = at_.mins = count;
        else
            r_.max_count = at_.maxs = count;
    }

private:
    int *samples(int kind) const noexcept { return kind == kRunMinima ? at_.min_at : at_.max_at; }
    double *times(int kind) const noexcept { return (kind == kRunMinima ? r_.min_time : r_.max_time) + 2; }
    double *values(int kind) const noexcept { return (kind == kRunMinima ? r_.min_value : r_.max_value) + 2; }

    Instants t_;
    const double *z_;
    extr_record &r_;
    ExtremaSamples &at_;
};

struct Block {
    int begin, end;
};

inline Block block_of(std::size_t b, int n) noexcept {
    const int begin = static_cast<int>(b) * kPassBlock;
    return Block{begin, n - begin < kPassBlock ? n : begin + kPassBlock};
}

// Small signals stay on the calling thread: a single block, or blocks
// too few to pay for waking the workers.
inline int threads_for(int n, int threads) noexcept { return pass_blocks(n) < 3 ? 1 : threads; }

// The samples on the edges of block b that have both neighbours: its
// first (for every block but the first) and its last (for every block but
// the last, and when it is not also the first).
inline int left_edge(Block k, int n) noexcept { return k.begin >= 1 && k.begin <= n - 2 ? k.begin : -1; }
inline int right_edge(Block k, int n) noexcept {
    const int i = k.end - 1;
    return i > k.begin && i >= 1 && i <= n - 2 ? i : -1;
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

    // Samples lo .. hi - 1, z read from lo - 1 to hi; the neighbours
    // compared are those of samples lo .. hi and the ones before them.
    void scan(const double *z, int lo, int hi) noexcept {
        if (lo >= hi) return;
        int found_min = 0, found_max = 0;
        scan_range(z, lo, hi, min_at + mins, max_at + maxs, found_min, found_max, equal);
        if (min_value != nullptr) {
            for (int j = mins; j < mins + found_min; ++j) min_value[j] = z[min_at[j]];
            for (int j = maxs; j < maxs + found_max; ++j) max_value[j] = z[max_at[j]];
        }
        if (min_time != nullptr) {
            for (int j = mins; j < mins + found_min; ++j) min_time[j] = instant(min_at[j]);
            for (int j = maxs; j < maxs + found_max; ++j) max_time[j] = instant(max_at[j]);
        }
        mins += found_min;
        maxs += found_max;
    }
    void scan_inner(const double *z, Block k) noexcept { scan(z, k.begin + 1, k.end - 1); }

private:
    double instant(int i) const noexcept { return instants != nullptr ? instants[i] : static_cast<double>(i); }
};

// Per sample, room for the values of a block's inner extrema (see
// InnerExtrema), or none.
struct InnerValues {
    double *min = nullptr;
    double *max = nullptr;
};

// lead.tasks() tasks of lead.run(task) handed out first, then body(b) for
// every block b: from the last one down when there are leading tasks.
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

// work(block, inner) on every block, which also lists the extrema of its
// inner samples into `inner`; then the lists joined in block order with
// the extrema of the block edges, into the record and `at`.
template <class Instants, class Work, class Lead>
void blocks_then_extrema_over(Instants t, const double *z, int n, extr_record &record, ExtremaSamples &at,
                              PassScratch &scratch, InnerValues values, Work &&work, Lead &lead) {
    const auto blocks = static_cast<std::size_t>(pass_blocks(n));
    const int threads = threads_for(n, scratch.threads);
    int *const counts = scratch.counts;
    if (threads == 1 && lead.tasks() == 0) {
        // On one thread the whole signal is one block, whose lists are the
        // record's own: nothing to join.
        InnerExtrema whole{at.min_at, at.max_at, record.min_value + 2, record.max_value + 2};
        whole.min_time = record.min_time + 2;
        whole.max_time = record.max_time + 2;
        if constexpr (!std::is_same_v<Instants, IndexInstants>) whole.instants = t;
        work(Block{0, n}, whole);
        record.min_count = at.mins = whole.mins;
        record.max_count = at.maxs = whole.maxs;
        if (!whole.equal && n >= 3) return;
        RealLists<Instants> lists(t, z, record, at);
        collapse_runs(n, lists);
        return;
    }
    auto list = [&](std::size_t b) {
        const Block k = block_of(b, n);
        InnerExtrema inner{scratch.min_at + k.begin, scratch.max_at + k.begin,
                           values.min != nullptr ? values.min + k.begin : nullptr,
                           values.max != nullptr ? values.max + k.begin : nullptr};
        work(k, inner);
        counts[4 * b] = inner.mins;
        counts[4 * b + 1] = inner.maxs;
        // Until the offsets below take its place.
        counts[4 * b + 2] = inner.equal || k.end - k.begin < 3;
    };
    lead_then_blocks(blocks, threads, lead, list);
    // Where each block's extrema start in the joined lists.
    int mins = 0, maxs = 0;
    bool equal = false;  // two neighbours anywhere in the signal
    for (std::size_t b = 0; b < blocks; ++b) {
        const Block k = block_of(b, n);
        const int block_mins = counts[4 * b], block_maxs = counts[4 * b + 1];
        if (counts[4 * b + 2] != 0 || (k.begin >= 1 && z[k.begin] == z[k.begin - 1])) equal = true;
        counts[4 * b + 2] = mins;
        counts[4 * b + 3] = maxs;
        for (const int i : {left_edge(k, n), right_edge(k, n)}) {
            if (i < 0) continue;
            mins += is_minimum(z, i);
            maxs += is_maximum(z, i);
        }
        mins += block_mins;
        maxs += block_maxs;
    }
    double *const min_time = record.min_time + 2;
    double *const min_value = record.min_value + 2;
    double *const max_time = record.max_time + 2;
    double *const max_value = record.max_value + 2;
    auto join = [&](std::size_t b, int) {
        const Block k = block_of(b, n);
        int m = counts[4 * b + 2], x = counts[4 * b + 3];
        auto put = [&](int i, bool is_min, bool is_max) {
            if (is_min) {
                min_time[m] = t[i];
                min_value[m] = z[i];
                at.min_at[m++] = i;
            }
            if (is_max) {
                max_time[x] = t[i];
                max_value[x] = z[i];
                at.max_at[x++] = i;
            }
        };
        const int left = left_edge(k, n), right = right_edge(k, n);
        if (left >= 0) put(left, is_minimum(z, left), is_maximum(z, left));
        const int *const inner_min = scratch.min_at + k.begin;
        const int *const inner_max = scratch.max_at + k.begin;
        if (values.min != nullptr) {
            const double *const inner_min_value = values.min + k.begin;
            const double *const inner_max_value = values.max + k.begin;
            for (int j = 0; j < counts[4 * b]; ++j) {
                const int i = inner_min[j];
                min_time[m] = t[i];
                min_value[m] = inner_min_value[j];
                at.min_at[m++] = i;
            }
            for (int j = 0; j < counts[4 * b + 1]; ++j) {
                const int i = inner_max[j];
                max_time[x] = t[i];
                max_value[x] = inner_max_value[j];
                at.max_at[x++] = i;
            }
        } else {
            for (int j = 0; j < counts[4 * b]; ++j) put(inner_min[j], true, false);
            for (int j = 0; j < counts[4 * b + 1]; ++j) put(inner_max[j], false, true);
        }
        if (right >= 0) put(right, is_minimum(z, right), is_maximum(z, right));
    };
    parallel_for(blocks, threads, join);
    record.min_count = mins;
    record.max_count = maxs;
    at.mins = mins;
    at.maxs = maxs;
    // Runs may cross blocks: they are settled on the joined lists. A signal
    // without two equal neighbours has none.
    if (!equal) return;
    RealLists<Instants> lists(t, z, record, at);
    collapse_runs(n, lists);
}

// No tasks before the blocks.
struct NoLead {
    static std::size_t tasks() noexcept { return 0; }
    static void run(std::size_t) noexcept {}
};

// blocks_then_extrema on the instants the scratch says; lead.tasks() tasks
// of lead.run(task) handed out before the blocks, which then go from the
// last one down.
template <class Work, class Lead = NoLead>
void blocks_then_extrema(const double *t, const double *z, int n, extr_record &record, ExtremaSamples &at,
                         PassScratch &scratch, Work &&work, InnerValues values = {}, Lead &&lead = Lead{}) {
    if (scratch.index_instants)
        blocks_then_extrema_over(IndexInstants{}, z, n, record, at, scratch, values, work, lead);
    else
        blocks_then_extrema_over(t, z, n, record, at, scratch, values, work, lead);
}

}  // namespace

EMD_SAMPLE_PASS void copy_and_find_extrema(const double *t, const double *x, double *z, int n,
                                           extr_record &record, ExtremaSamples &at, PassScratch &scratch) noexcept {
    blocks_then_extrema(t, z, n, record, at, scratch, [=](Block k, InnerExtrema &inner) {
        for (int i = k.begin; i < k.end; ++i) z[i] = x[i];
        inner.scan_inner(z, k);
    });
}

EMD_SAMPLE_PASS void find_extrema(const double *t, const double *z, int n, extr_record &record, ExtremaSamples &at,
                                  PassScratch &scratch) noexcept {
    blocks_then_extrema(t, z, n, record, at, scratch, [=](Block k, InnerExtrema &inner) { inner.scan_inner(z, k); });
}

EMD_SAMPLE_PASS void subtract_and_find_extrema(const double *t, double *z, const double *m, int n,
                                               extr_record &record, ExtremaSamples &at,
                                               PassScratch &scratch) noexcept {
    blocks_then_extrema(t, z, n, record, at, scratch, [=](Block k, InnerExtrema &inner) {
        for (int i = k.begin; i < k.end; ++i) z[i] -= m[i];
        inner.scan_inner(z, k);
    });
}

namespace {

// The knots of one kind that sit on samples: the listed extrema, S slots in
// after the mirror extension put S knots in front of them.
SampledKnots sampled(const int *at, int found, int knots) noexcept {
    const int extended = knots - found;
    if (found < 1 || extended < 0 || extended % 2 != 0) return SampledKnots{};
    return SampledKnots{at, 0, extended / 2, found};
}

// Second derivatives of the upper envelope into spline_d2 and of the lower
// one into `lower` (spline_sweep and `upper` their scratch). With threads,
// and knots enough to pay for waking the workers, the solve is taken apart
// and runs ahead of the pass that uses it (SolveAhead); else both sweeps
// share a register on the calling thread (solve_both). Both give the single
// solve's bits.
bool solve_on_threads(const extr_record &r, int threads) noexcept {
    constexpr int kKnotsForThreads = 4096;
    return threads >= 2 && r.max_count >= kKnotsForThreads && r.min_count >= kKnotsForThreads;
}

// The terms of the solve are formed in blocks of knots: knots 1 .. count - 2
// have terms, block b holds knots lo .. hi - 1.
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

// The terms of block b of one envelope's knots (upper: spline_d2 and
// spline_sweep; lower: `lower` and `upper`).
void form_terms(const extr_record &r, local_mean_record &w, bool upper, std::size_t b) noexcept {
    const KnotRange k = knot_block(upper ? r.max_count : r.min_count, b);
    if (upper)
        spline_sweep_terms(r.max_time, r.max_value, k.lo, k.hi, w.spline_d2, w.spline_sweep);
    else
        spline_sweep_terms(r.min_time, r.min_value, k.lo, k.hi, w.lower, w.upper);
}

// A short spin while what is awaited is a few steps away; then the core is
// given up, for a machine with fewer cores than threads.
template <class Ready>
void wait_until(Ready &&ready) noexcept {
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

void solve_both(const extr_record &r, local_mean_record &w) noexcept {
    spline_second_derivatives_pair(r.max_time, r.max_value, r.max_count, w.spline_d2, w.spline_sweep, r.min_time,
                                   r.min_value, r.min_count, w.lower, w.upper);
}

// The whole solve as the leading tasks of the pass that uses its second
// derivatives. The first two tasks are the chains of the two envelopes:
// each sweeps its blocks of knots in order, forming a block's terms itself
// unless another thread has taken it, then substitutes back, telling how far
// down its knots are final. The next tasks form the blocks' terms not taken
// yet, ahead of the chains. A block of the pass waits until the knots it
// reads are final and neither back substitution still reads the slots of
// the solve's scratch it writes its extrema's values to (from its first
// sample on); the blocks go from the last one down, right behind the back
// substitutions. Tasks are handed out in order, so whatever a task waits for
// is already running: on one thread everything runs in order, unawaited.
class SolveAhead {
public:
    // states: room for the states of every block of knots (see PassScratch).
    // Not `used`: no task to run (the solve was made before the pass).
    SolveAhead(const extr_record &r, local_mean_record &w, int *states, bool used = true) noexcept
        : r_(r), w_(w), states_(states), used_(used), upper_blocks_(used ? knot_blocks(r.max_count) : 0),
          lower_blocks_(used ? knot_blocks(r.min_count) : 0) {
        for (std::size_t b = 0; b < upper_blocks_ + lower_blocks_; ++b) states_[b] = kFree;
    }

    std::size_t tasks() const noexcept { return used_ ? 2 + upper_blocks_ + lower_blocks_ : 0; }

    void run(std::size_t task) noexcept {
        if (task >= 2) {
            const std::size_t b = task - 2;
            if (take(b)) form(b);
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
        for (std::size_t b = 0; b < blocks; ++b) {
            if (take(first + b))
                form(first + b);
            else
                wait_until([&] { return state(first + b).load(std::memory_order_acquire) == kFormed; });
            const KnotRange k = knot_block(count, b);
            spline_sweep_forward_range(d2, sweep, k.lo, k.hi, carry);
        }
        std::atomic<int> &final_from = upper ? upper_from_ : lower_from_;
        spline_back_substitution(count, d2, sweep, [&](int k) { final_from.store(k, std::memory_order_release); });
    }

    // Blocks the calling worker until the second derivatives of knots
    // upper_first .. and lower_first .. are final and no back substitution
    // reads a slot from `first_sample` on.
    void wait(int upper_first, int lower_first, int first_sample) const noexcept {
        const int upper_needed = upper_first < first_sample ? upper_first : first_sample;
        const int lower_needed = lower_first < first_sample ? lower_first : first_sample;
        wait_until([&] {
            return upper_from_.load(std::memory_order_acquire) <= upper_needed &&
                   lower_from_.load(std::memory_order_acquire) <= lower_needed;
        });
    }

private:
    static constexpr int kFree = 0, kTaken = 1, kFormed = 2;

    std::atomic_ref<int> state(std::size_t b) const noexcept { return std::atomic_ref<int>(states_[b]); }

    // Whether the calling thread is the one to form block b's terms.
    bool take(std::size_t b) const noexcept {
        int expected = kFree;
        return state(b).compare_exchange_strong(expected, kTaken, std::memory_order_acq_rel);
    }

    void form(std::size_t b) noexcept {
        if (b < upper_blocks_)
            form_terms(r_, w_, true, b);
        else
            form_terms(r_, w_, false, b - upper_blocks_);
        state(b).store(kFormed, std::memory_order_release);
    }

    const extr_record &r_;
    local_mean_record &w_;
    int *states_;
    bool used_;
    std::size_t upper_blocks_, lower_blocks_;
    std::atomic<int> upper_from_{INT_MAX};
    std::atomic<int> lower_from_{INT_MAX};
};

// A kind with fewer than two knots (a record the mirror extension left as
// it was, when one kind has no extremum) has no spline to solve: both
// envelopes are then formed as `mean_and_amplitude` forms them, by
// `interpolation` into the workspace (an envelope without knots is NaN).
bool too_few_knots(const extr_record &r) noexcept { return r.max_count < 2 || r.min_count < 2; }

void interpolate_both(const double *t, int n, const extr_record &r, local_mean_record &w) noexcept {
    envelope(w.upper, r.max_time, r.max_value, usable_knots(r, r.max_count), t, n, w.spline_d2, w.spline_sweep);
    envelope(w.lower, r.min_time, r.min_value, usable_knots(r, r.min_count), t, n, w.spline_d2, w.spline_sweep);
}

inline double magnitude(double v) noexcept { return v < 0 ? -v : v; }

// Samples a block's pass takes at a time: both envelopes of a piece fit in
// L1 beside the piece of z they are used on.
constexpr int kPiece = 512;

// Both envelopes of a block, a piece at a time: each filled into its own
// buffer (see EnvelopeFill), then use(base, len, upper, lower) on the piece.
template <class Instants, class Use>
[[gnu::always_inline]] inline void fill_pieces(Instants t, int n, const extr_record &r, const ExtremaSamples &at,
                                               const local_mean_record &w, Block k, Use use,
                                               const SolveAhead *ahead = nullptr) noexcept {
    EnvelopeFill<Instants> upper(r.max_time, r.max_value, w.spline_d2, r.max_count, t, n,
                                 sampled(at.max_at, at.maxs, r.max_count));
    EnvelopeFill<Instants> lower(r.min_time, r.min_value, w.lower, r.min_count, t, n,
                                 sampled(at.min_at, at.mins, r.min_count));
    upper.seek(k.begin);
    lower.seek(k.begin);
    if (ahead != nullptr) ahead->wait(upper.interval(), lower.interval(), k.begin);
    double up[kPiece + kFillSpill], low[kPiece + kFillSpill];
    for (int base = k.begin; base < k.end; base += kPiece) {
        const int len = k.end - base < kPiece ? k.end - base : kPiece;
        upper.fill(base, len, up);
        lower.fill(base, len, low);
        use(base, len, static_cast<const double *>(up), static_cast<const double *>(low));
    }
}

// Mean and amplitude of block k, as `mean_and_amplitude` forms them;
// returns how many samples have |mean| > threshold * |amplitude|.
template <class Instants>
[[gnu::always_inline]] inline long long mean_amplitude_pieces(Instants t, int n, const extr_record &knots,
                                                              const ExtremaSamples &at,
                                                              const local_mean_record &workspace, double *mean,
                                                              double *amplitude, double threshold, Block k,
                                                              const SolveAhead *ahead) noexcept {
    long long outside = 0;
    fill_pieces(t, n, knots, at, workspace, k, [&](int base, int len, const double *up, const double *low) {
        double *__restrict const m = mean + base;
        double *__restrict const a = amplitude + base;
        for (int j = 0; j < len; ++j) {
            m[j] = (low[j] + up[j]) * 0.5;
            a[j] = (up[j] - low[j]) * 0.5;
        }
        long long piece = 0;
        for (int j = 0; j < len; ++j) piece += magnitude(m[j]) > threshold * magnitude(a[j]);
        outside += piece;
    }, ahead);
    return outside;
}

// z -= the mean over block k, and the extrema of its inner samples listed
// while each piece is still in L1: a sample's test needs the one after it,
// so the lists lag one sample behind the pieces.
template <class Instants>
[[gnu::always_inline]] inline void subtract_mean_pieces(Instants t, int n, const extr_record &knots,
                                                        const ExtremaSamples &at, const local_mean_record &workspace,
                                                        double *z, Block k, InnerExtrema &inner,
                                                        const SolveAhead *ahead) noexcept {
    int listed = k.begin + 1;  // the first inner sample not yet tested
    fill_pieces(t, n, knots, at, workspace, k, [&](int base, int len, const double *up, const double *low) {
        double *__restrict const piece = z + base;
        for (int j = 0; j < len; ++j) piece[j] -= (low[j] + up[j]) * 0.5;
        const int ready = base + len - 1;
        inner.scan(z, listed, ready);
        if (ready > listed) listed = ready;
        // The next piece of z is on its way while its envelopes are filled.
        const int next_end = base + len + kPiece < k.end ? base + len + kPiece : k.end;
        for (int i = base + len; i < next_end; i += 8) __builtin_prefetch(z + i, 1);
    }, ahead);
}

EMD_SAMPLE_PASS long long mean_amplitude_block(const double *t, bool index_instants, int n,
                                               const extr_record &knots, const ExtremaSamples &at,
                                               const local_mean_record &workspace, double *mean, double *amplitude,
                                               double threshold, Block k, const SolveAhead *ahead) noexcept {
    if (index_instants)
        return mean_amplitude_pieces(IndexInstants{}, n, knots, at, workspace, mean, amplitude, threshold, k, ahead);
    return mean_amplitude_pieces(t, n, knots, at, workspace, mean, amplitude, threshold, k, ahead);
}

EMD_SAMPLE_PASS void subtract_mean_block(const double *t, bool index_instants, int n, const extr_record &knots,
                                         const ExtremaSamples &at, const local_mean_record &workspace, double *z,
                                         Block k, InnerExtrema &inner, const SolveAhead *ahead) noexcept {
    if (index_instants)
        subtract_mean_pieces(IndexInstants{}, n, knots, at, workspace, z, k, inner, ahead);
    else
        subtract_mean_pieces(t, n, knots, at, workspace, z, k, inner, ahead);
}

}  // namespace

long long envelopes_mean_amplitude(const double *t, int n, const extr_record &knots, const ExtremaSamples &at,
                                   local_mean_record &workspace, double *mean, double *amplitude, double threshold,
                                   PassScratch &scratch) noexcept {
    if (too_few_knots(knots)) {
        interpolate_both(t, n, knots, workspace);
        const double *const upper = workspace.upper;
        const double *const lower = workspace.lower;
        for (int i = 0; i < n; ++i) mean[i] = (lower[i] + upper[i]) * 0.5;
        for (int i = 0; i < n; ++i) amplitude[i] = (upper[i] - lower[i]) * 0.5;
        long long outside = 0;
        for (int i = 0; i < n; ++i) outside += magnitude(mean[i]) > threshold * magnitude(amplitude[i]);
        return outside;
    }
    const int threads = threads_for(n, scratch.threads);
    const auto blocks = static_cast<std::size_t>(pass_blocks(n));
    int *const counts = scratch.counts;
    // With threads and knots enough the solve runs ahead of the pass, in
    // the same loop (see SolveAhead); this pass writes no scratch of it.
    const bool ahead_of_pass = solve_on_threads(knots, threads);
    if (!ahead_of_pass) solve_both(knots, workspace);
    SolveAhead ahead(knots, workspace, scratch.states, ahead_of_pass);
    auto body = [&](std::size_t b) {
        const Block k = block_of(b, n);
        const long long outside = mean_amplitude_block(t, scratch.index_instants, n, knots, at, workspace, mean,
                                                       amplitude, threshold, k, ahead_of_pass ? &ahead : nullptr);
        counts[4 * b] = static_cast<int>(outside);
    };
    lead_then_blocks(blocks, threads, ahead, body);
    long long outside = 0;
    for (std::size_t b = 0; b < blocks; ++b) outside += counts[4 * b];
    return outside;
}

void envelopes_subtract_mean(const double *t, int n, const extr_record &knots, const ExtremaSamples &at,
                             local_mean_record &workspace, double *z, extr_record &next, ExtremaSamples &next_at,
                             PassScratch &scratch) noexcept {
    if (too_few_knots(knots)) {
        interpolate_both(t, n, knots, workspace);
        const double *const upper = workspace.upper;
        const double *const lower = workspace.lower;
        for (int i = 0; i < n; ++i) z[i] -= (lower[i] + upper[i]) * 0.5;
        blocks_then_extrema(t, z, n, next, next_at, scratch, [z](Block k, InnerExtrema &inner) { inner.scan_inner(z, k); });
        return;
    }
    const int threads = threads_for(n, scratch.threads);
    // The solve's scratch keeps the values of the blocks' extrema once the
    // solve no longer reads it.
    const InnerValues values{workspace.spline_sweep, workspace.upper};
    if (!solve_on_threads(knots, threads)) {
        solve_both(knots, workspace);
        blocks_then_extrema(
            t, z, n, next, next_at, scratch,
            [&](Block k, InnerExtrema &inner) {
                subtract_mean_block(t, scratch.index_instants, n, knots, at, workspace, z, k, inner, nullptr);
            },
            values);
        return;
    }
    // The solve runs ahead of the pass, in the same loop (see SolveAhead).
    SolveAhead ahead(knots, workspace, scratch.states);
    blocks_then_extrema(
        t, z, n, next, next_at, scratch,
        [&](Block k, InnerExtrema &inner) {
            subtract_mean_block(t, scratch.index_instants, n, knots, at, workspace, z, k, inner, &ahead);
        },
        values, ahead);
}

}  // namespace emd::detail
