// Fused passes of the real sifting loop (see sifting.h).
#include "core/real/sifting.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/spline/cursor.h"
#include "core/spline/solve.h"

// The passes over every sample, built twice on x86-64 ELF systems: for
// processors with AVX2 (twice the lanes per instruction) and for any
// other, the loader picking one. Both compute the same operations on the
// same values, so give the same bits.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__)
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

// Appends the samples of the set bits of `bits` (sample base + b for bit b).
inline void append(std::uint64_t bits, std::size_t base, const double *t, const double *z, double *time,
                   double *value, int *at, int &count) noexcept {
    while (bits != 0) {
        const std::size_t i = base + static_cast<std::size_t>(__builtin_ctzll(bits));
        bits &= bits - 1;
        time[count] = t[i];
        value[count] = z[i];
        at[count] = static_cast<int>(i);
        ++count;
    }
}

}  // namespace

EMD_SAMPLE_PASS void find_extrema(const double *t, const double *z, int n, extr_record &record,
                                  ExtremaSamples &at) noexcept {
    double *const min_time = record.min_time + 2;
    double *const min_value = record.min_value + 2;
    double *const max_time = record.max_time + 2;
    double *const max_value = record.max_value + 2;
    int mins = 0, maxs = 0;
    if (n > 2) {
        // Sample i is a minimum when it falls from i - 1 and i + 1 rises
        // from it (z[i + 1] >= z[i] is z[i] <= z[i + 1]), a maximum when it
        // rises and i + 1 falls. A block of samples base..base+63 needs the
        // comparisons of base..base+64: those of base come from the block
        // before.
        const std::size_t end = static_cast<std::size_t>(n) - 1;  // samples 1..end-1
        std::uint64_t fell = z[1] <= z[0], rose = z[1] >= z[0];   // sample 1
        for (std::size_t base = 1; base < end; base += 64) {
            const int count = static_cast<int>(std::min<std::size_t>(64, end - base));
            std::uint64_t falls, rises;  // of samples base+1..base+count
            if (count == 64)
                compare_block(z + base + 1, 64, falls, rises);
            else
                compare_block(z + base + 1, count, falls, rises);
            const std::uint64_t here_falls = (falls << 1) | fell;
            const std::uint64_t here_rises = (rises << 1) | rose;
            append(here_falls & rises, base, t, z, min_time, min_value, at.min_at, mins);
            append(here_rises & falls, base, t, z, max_time, max_value, at.max_at, maxs);
            fell = falls >> 63;
            rose = rises >> 63;
        }
    }
    record.min_count = mins;
    record.max_count = maxs;
    at.mins = mins;
    at.maxs = maxs;
}

void copy_and_find_extrema(const double *t, const double *x, double *z, int n, extr_record &record,
                           ExtremaSamples &at) noexcept {
    for (int i = 0; i < n; ++i) z[i] = x[i];
    find_extrema(t, z, n, record, at);
}

void subtract_and_find_extrema(const double *t, double *z, const double *m, int n, extr_record &record,
                               ExtremaSamples &at) noexcept {
    for (int i = 0; i < n; ++i) z[i] -= m[i];
    find_extrema(t, z, n, record, at);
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
// one into `lower` (spline_sweep and `upper` their scratch).
void solve_both(const extr_record &r, local_mean_record &w) noexcept {
    spline_second_derivatives_pair(r.max_time, r.max_value, r.max_count, w.spline_d2, w.spline_sweep, r.min_time,
                                   r.min_value, r.min_count, w.lower, w.upper);
}

// Both envelopes walked side by side over samples from .. to - 1:
// use(begin, end, upper, lower) for each run of instants on one interval of
// each.
template <class Use>
void walk_both(const double *t, int n, const extr_record &r, const ExtremaSamples &at, const local_mean_record &w,
               int from, int to, Use use) noexcept {
    IntervalCursor up(r.max_time, r.max_count, t, n, sampled(at.max_at, at.maxs, r.max_count));
    IntervalCursor lo(r.min_time, r.min_count, t, n, sampled(at.min_at, at.mins, r.min_count));
    up.seek(from);
    lo.seek(from);
    SplineInterval u, l;
    int up_end = from, lo_end = from;
    for (int i = from; i < to;) {
        if (i >= up_end) {
            up_end = up.reach(i);
            u.load(r.max_time, r.max_value, w.spline_d2, up, t[i], r.max_count);
        }
        if (i >= lo_end) {
            lo_end = lo.reach(i);
            l.load(r.min_time, r.min_value, w.lower, lo, t[i], r.min_count);
        }
        int end = up_end < lo_end ? up_end : lo_end;
        if (end > to) end = to;
        use(i, end, u, l);
        i = end;
    }
}

// A kind with fewer than two knots (a record the mirror extension left as
// it was, when one kind has no extremum) has no spline to solve: both
// envelopes are then formed as `mean_and_amplitude` forms them, by
// `interpolation` into the workspace (which leaves an envelope without
// knots as it was).
bool too_few_knots(const extr_record &r) noexcept { return r.max_count < 2 || r.min_count < 2; }

void interpolate_both(const double *t, int n, const extr_record &r, local_mean_record &w) noexcept {
    interpolation(w.upper, r.max_time, r.max_value, r.max_count, t, n, w.spline_d2, w.spline_sweep);
    interpolation(w.lower, r.min_time, r.min_value, r.min_count, t, n, w.spline_d2, w.spline_sweep);
}

// Mean and amplitude as `mean_and_amplitude` forms them.
EMD_SAMPLE_PASS void mean_amplitude(const double *t, int n, const extr_record &knots, const ExtremaSamples &at,
                                    local_mean_record &workspace, double *mean, double *amplitude) noexcept {
    if (too_few_knots(knots)) {
        interpolate_both(t, n, knots, workspace);
        const double *const upper = workspace.upper;
        const double *const lower = workspace.lower;
        for (int i = 0; i < n; ++i) mean[i] = (lower[i] + upper[i]) * 0.5;
        for (int i = 0; i < n; ++i) amplitude[i] = (upper[i] - lower[i]) * 0.5;
        return;
    }
    solve_both(knots, workspace);
    walk_both(t, n, knots, at, workspace, 0, n, [=](int begin, int end, const SplineInterval &hi, const SplineInterval &lo) {
        const SplineInterval u = hi, l = lo;
        double *__restrict const m = mean;
        double *__restrict const a = amplitude;
        const double *__restrict const at_ = t;
        for (int i = begin; i < end; ++i) {
            const double tau = at_[i];
            const double up = u.value(tau);
            const double low = l.value(tau);
            m[i] = (low + up) * 0.5;
            a[i] = (up - low) * 0.5;
        }
    });
}

// The mean subtracted from z as the driver subtracts it.
EMD_SAMPLE_PASS void subtract_mean(const double *t, int n, const extr_record &knots, const ExtremaSamples &at,
                                   local_mean_record &workspace, double *z) noexcept {
    if (too_few_knots(knots)) {
        interpolate_both(t, n, knots, workspace);
        const double *const upper = workspace.upper;
        const double *const lower = workspace.lower;
        for (int i = 0; i < n; ++i) z[i] -= (lower[i] + upper[i]) * 0.5;
        return;
    }
    solve_both(knots, workspace);
    walk_both(t, n, knots, at, workspace, 0, n, [=](int begin, int end, const SplineInterval &hi, const SplineInterval &lo) {
        const SplineInterval u = hi, l = lo;
        double *__restrict const out = z;
        const double *__restrict const at_ = t;
        for (int i = begin; i < end; ++i) {
            const double tau = at_[i];
            const double up = u.value(tau);
            const double low = l.value(tau);
            out[i] -= (low + up) * 0.5;
        }
    });
}

}  // namespace

void envelopes_mean_amplitude(const double *t, int n, const extr_record &knots, const ExtremaSamples &at,
                              local_mean_record &workspace, double *mean, double *amplitude) noexcept {
    mean_amplitude(t, n, knots, at, workspace, mean, amplitude);
}

void envelopes_subtract_mean(const double *t, int n, const extr_record &knots, const ExtremaSamples &at,
                             local_mean_record &workspace, double *z, extr_record &next,
                             ExtremaSamples &next_at) noexcept {
    subtract_mean(t, n, knots, at, workspace, z);
    find_extrema(t, z, n, next, next_at);
}

}  // namespace emd::detail
