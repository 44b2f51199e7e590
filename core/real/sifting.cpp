// Fused passes of the real sifting loop (see sifting.h).
#include "core/real/sifting.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/real/spline.h"

// The passes over every sample, built twice on x86-64 ELF systems: for
// processors with AVX2 (twice the lanes per instruction) and for any
// other, the loader picking one. Both compute the same operations on the
// same values, so give the same bits. Clang refuses `flatten` on a cloned
// function; it inlines the small helpers of these passes anyway.
#if defined(__x86_64__) && defined(__ELF__) && defined(__clang__)
#define EMD_SAMPLE_PASS __attribute__((target_clones("avx2", "default")))
#elif defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__)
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

#if defined(__SSE2__)
inline __m128d pair_at(const double *a, const double *b, int i) noexcept { return _mm_set_pd(b[i], a[i]); }

// spline_second_derivatives_pair with the knots both splines have swept in
// the two lanes of one register: the same operations on the same values,
// so the same results, with half the divisions issued.
void second_derivatives_pair(const double *xa, const double *ya, int na, double *ma, double *ua,
                             const double *xb, const double *yb, int nb, double *mb, double *ub) noexcept {
    ma[0] = 0.0;
    ua[0] = 0.0;
    mb[0] = 0.0;
    ub[0] = 0.0;
    double left_a = (ya[1] - ya[0]) / (xa[1] - xa[0]);
    double left_b = (yb[1] - yb[0]) / (xb[1] - xb[0]);
    const int both = (na < nb ? na : nb) - 1;
    int i = 1;
    if (i < both) {
        const __m128d two = _mm_set1_pd(2.0);
        const __m128d one = _mm_set1_pd(1.0);
        const __m128d six = _mm_set1_pd(6.0);
        __m128d m_prev = _mm_setzero_pd();
        __m128d u_prev = _mm_setzero_pd();
        __m128d left = _mm_set_pd(left_b, left_a);
        __m128d x_before = pair_at(xa, xb, 0);
        __m128d x_here = pair_at(xa, xb, 1);
        __m128d y_here = pair_at(ya, yb, 1);
        for (; i < both; ++i) {
            const __m128d x_after = pair_at(xa, xb, i + 1);
            const __m128d y_after = pair_at(ya, yb, i + 1);
            const __m128d span = _mm_sub_pd(x_after, x_before);
            const __m128d sigma = _mm_div_pd(_mm_sub_pd(x_here, x_before), span);
            const __m128d p = _mm_add_pd(_mm_mul_pd(sigma, m_prev), two);
            const __m128d m = _mm_div_pd(_mm_sub_pd(sigma, one), p);
            const __m128d right = _mm_div_pd(_mm_sub_pd(y_after, y_here), _mm_sub_pd(x_after, x_here));
            const __m128d delta = _mm_sub_pd(right, left);
            const __m128d scaled = _mm_div_pd(_mm_mul_pd(six, delta), span);
            const __m128d u = _mm_div_pd(_mm_sub_pd(scaled, _mm_mul_pd(sigma, u_prev)), p);
            _mm_storel_pd(ma + i, m);
            _mm_storeh_pd(mb + i, m);
            _mm_storel_pd(ua + i, u);
            _mm_storeh_pd(ub + i, u);
            m_prev = m;
            u_prev = u;
            left = right;
            x_before = x_here;
            x_here = x_after;
            y_here = y_after;
        }
        left_a = _mm_cvtsd_f64(left);
        left_b = _mm_cvtsd_f64(_mm_unpackhi_pd(left, left));
    }
    for (int j = i; j < na - 1; ++j) spline_sweep_knot(xa, ya, ma, ua, left_a, j);
    for (int j = i; j < nb - 1; ++j) spline_sweep_knot(xb, yb, mb, ub, left_b, j);
    ma[na - 1] = 0.0;
    mb[nb - 1] = 0.0;
    int ka = na - 2, kb = nb - 2;
    for (; ka > kb; --ka) ma[ka] = ma[ka + 1] * ma[ka] + ua[ka];
    for (; kb > ka; --kb) mb[kb] = mb[kb + 1] * mb[kb] + ub[kb];
    for (; ka >= 0; --ka, --kb) {
        ma[ka] = ma[ka + 1] * ma[ka] + ua[ka];
        mb[kb] = mb[kb + 1] * mb[kb] + ub[kb];
    }
}
#else
inline void second_derivatives_pair(const double *xa, const double *ya, int na, double *ma, double *ua,
                                    const double *xb, const double *yb, int nb, double *mb, double *ub) noexcept {
    spline_second_derivatives_pair(xa, ya, na, ma, ua, xb, yb, nb, mb, ub);
}
#endif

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

void copy_and_find_extrema(const double *t, const double *x, double *z, int n,
                           extr_record &record) noexcept {
    FastExtremaWriter found(record);
    for (int i = 0; i < n && i < 2; ++i) z[i] = x[i];
    for (int i = 1; i < n - 1; ++i) {
        z[i + 1] = x[i + 1];
        found.test(t[i], x[i - 1], x[i], x[i + 1]);
    }
    found.finish();
}

void subtract_and_find_extrema(const double *t, double *z, const double *m, int n,
                               extr_record &record) noexcept {
    FastExtremaWriter found(record);
    for (int i = 0; i < n && i < 2; ++i) z[i] -= m[i];
    if (n > 2) {
        double before = z[0];
        double here = z[1];
        for (int i = 1; i < n - 1; ++i) {
            const double after = z[i + 1] - m[i + 1];
            z[i + 1] = after;
            found.test(t[i], before, here, after);
            before = here;
            here = after;
        }
    }
    found.finish();
}

namespace {

// Second derivatives of the upper envelope into spline_d2 and of the lower
// one into `lower` (spline_sweep and `upper` their scratch), then the upper
// envelope into `upper`; `use` gets the stretches of the lower envelope.
template <class Use>
void both_envelopes(const double *t, int n, const extr_record &r, local_mean_record &w, Use use) noexcept {
    spline_second_derivatives_pair(r.max_time, r.max_value, r.max_count, w.spline_d2, w.spline_sweep, r.min_time,
                                   r.min_value, r.min_count, w.lower, w.upper);
    double *const upper = w.upper;
    for_each_stretch(r.max_time, r.max_value, w.spline_d2, r.max_count, t, n,
                     [upper, t](int begin, int end, const SplineInterval &c) {
                         evaluate_stretch(upper, t, begin, end, c);
                     });
    for_each_stretch(r.min_time, r.min_value, w.lower, r.min_count, t, n, use);
}

// The same second derivatives, then both envelopes walked side by side:
// use(begin, end, upper, lower) for each run of instants on one interval of
// each, the stretches between listed extrema taken from their samples.
template <class Use>
void envelopes_side_by_side(const double *t, int n, const extr_record &r, const ExtremaSamples &at,
                            local_mean_record &w, Use use) noexcept {
    second_derivatives_pair(r.max_time, r.max_value, r.max_count, w.spline_d2, w.spline_sweep, r.min_time,
                            r.min_value, r.min_count, w.lower, w.upper);
    StretchWalk upper(r.max_time, r.max_value, w.spline_d2, r.max_count, t, n, at.max_at, at.maxs);
    StretchWalk lower(r.min_time, r.min_value, w.lower, r.min_count, t, n, at.min_at, at.mins);
    for_each_common_stretch(upper, lower, n, use);
}

// A kind with fewer than two knots (a record the mirror extension left as
// it was, when one kind has no extremum) has no spline to solve: both
// envelopes are then formed as `mean_and_amplitude` forms them, by
// `interpolation` into the workspace (an envelope without knots is NaN).
bool too_few_knots(const extr_record &r) noexcept { return r.max_count < 2 || r.min_count < 2; }

void interpolate_both(const double *t, int n, const extr_record &r, local_mean_record &w) noexcept {
    envelope(w.upper, r.max_time, r.max_value, usable_knots(r, r.max_count), t, n, w.spline_d2, w.spline_sweep);
    envelope(w.lower, r.min_time, r.min_value, usable_knots(r, r.min_count), t, n, w.spline_d2, w.spline_sweep);
}

// The stretches of the lower envelope made into mean and amplitude.
EMD_SAMPLE_PASS void mean_amplitude(const double *t, int n, const extr_record &knots, const ExtremaSamples *at,
                    local_mean_record &workspace, double *mean, double *amplitude) noexcept {
    const double *const upper = workspace.upper;
    if (too_few_knots(knots)) {
        interpolate_both(t, n, knots, workspace);
        const double *const lower = workspace.lower;
        for (int i = 0; i < n; ++i) mean[i] = (lower[i] + upper[i]) * 0.5;
        for (int i = 0; i < n; ++i) amplitude[i] = (upper[i] - lower[i]) * 0.5;
        return;
    }
    if (at != nullptr) {
        envelopes_side_by_side(t, n, knots, *at, workspace,
                               [=](int begin, int end, const SplineInterval &hi, const SplineInterval &lo) {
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
        return;
    }
    both_envelopes(t, n, knots, workspace, [=](int begin, int end, const SplineInterval &c) {
        const SplineInterval k = c;
        double *__restrict const m = mean;
        double *__restrict const a = amplitude;
        const double *__restrict const up = upper;
        const double *__restrict const at_ = t;
        for (int i = begin; i < end; ++i) {
            const double low = k.value(at_[i]);
            m[i] = (low + up[i]) * 0.5;
            a[i] = (up[i] - low) * 0.5;
        }
    });
}

// The stretches of the lower envelope made into the mean, subtracted from z.
EMD_SAMPLE_PASS void subtract_mean(const double *t, int n, const extr_record &knots, const ExtremaSamples *at,
                   local_mean_record &workspace, double *z) noexcept {
    const double *const upper = workspace.upper;
    if (too_few_knots(knots)) {
        interpolate_both(t, n, knots, workspace);
        const double *const lower = workspace.lower;
        for (int i = 0; i < n; ++i) z[i] -= (lower[i] + upper[i]) * 0.5;
        return;
    }
    if (at != nullptr) {
        envelopes_side_by_side(t, n, knots, *at, workspace,
                               [=](int begin, int end, const SplineInterval &hi, const SplineInterval &lo) {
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
        return;
    }
    both_envelopes(t, n, knots, workspace, [=](int begin, int end, const SplineInterval &c) {
        const SplineInterval k = c;
        double *__restrict const out = z;
        const double *__restrict const up = upper;
        const double *__restrict const at_ = t;
        for (int i = begin; i < end; ++i) {
            const double low = k.value(at_[i]);
            out[i] -= (low + up[i]) * 0.5;
        }
    });
}

}  // namespace

void envelopes_mean_amplitude(const double *t, int n, const extr_record &knots,
                              local_mean_record &workspace, double *mean, double *amplitude) noexcept {
    mean_amplitude(t, n, knots, nullptr, workspace, mean, amplitude);
}

void envelopes_mean_amplitude(const double *t, int n, const extr_record &knots, const ExtremaSamples &at,
                              local_mean_record &workspace, double *mean, double *amplitude) noexcept {
    mean_amplitude(t, n, knots, &at, workspace, mean, amplitude);
}

void envelopes_subtract_mean(const double *t, int n, const extr_record &knots,
                             local_mean_record &workspace, double *z, extr_record &next) noexcept {
    subtract_mean(t, n, knots, nullptr, workspace, z);
    FastExtremaWriter found(next);
    for (int i = 1; i < n - 1; ++i) found.test(t[i], z[i - 1], z[i], z[i + 1]);
    found.finish();
}

void envelopes_subtract_mean(const double *t, int n, const extr_record &knots, const ExtremaSamples &at,
                             local_mean_record &workspace, double *z, extr_record &next,
                             ExtremaSamples &next_at) noexcept {
    subtract_mean(t, n, knots, &at, workspace, z);
    find_extrema(t, z, n, next, next_at);
}

}  // namespace emd::detail
