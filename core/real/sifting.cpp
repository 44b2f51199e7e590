// Fused passes of the real sifting loop (see sifting.h).
#include "core/real/sifting.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/real/spline.h"

namespace emd::detail {

namespace {

// Samples base..base+count-1 (count <= 64, each with both neighbours)
// tested as `extr` tests them: bit b of `mins` (`maxs`) set when sample
// base + b is a minimum (maximum). Comparisons with a NaN are false, as in
// the scalar tests.
inline void test_block(const double *z, std::size_t base, int count, std::uint64_t &mins,
                       std::uint64_t &maxs) noexcept {
    std::uint64_t lo = 0, hi = 0;
    int b = 0;
#if defined(__SSE2__)
    for (; b + 2 <= count; b += 2) {
        const double *const p = z + base + static_cast<std::size_t>(b);
        const __m128d here = _mm_loadu_pd(p);
        const __m128d before = _mm_loadu_pd(p - 1);
        const __m128d after = _mm_loadu_pd(p + 1);
        const __m128d is_min = _mm_and_pd(_mm_cmple_pd(here, before), _mm_cmple_pd(here, after));
        const __m128d is_max = _mm_and_pd(_mm_cmpge_pd(here, before), _mm_cmpge_pd(here, after));
        lo |= static_cast<std::uint64_t>(_mm_movemask_pd(is_min)) << b;
        hi |= static_cast<std::uint64_t>(_mm_movemask_pd(is_max)) << b;
    }
#endif
    for (; b < count; ++b) {
        const double *const p = z + base + static_cast<std::size_t>(b);
        const double here = p[0], before = p[-1], after = p[1];
        lo |= static_cast<std::uint64_t>((here <= before) & (here <= after)) << b;
        hi |= static_cast<std::uint64_t>((here >= before) & (here >= after)) << b;
    }
    mins = lo;
    maxs = hi;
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

void find_extrema(const double *t, const double *z, int n, extr_record &record, ExtremaSamples &at) noexcept {
    double *const min_time = record.min_time + 2;
    double *const min_value = record.min_value + 2;
    double *const max_time = record.max_time + 2;
    double *const max_value = record.max_value + 2;
    int mins = 0, maxs = 0;
    const std::size_t end = n > 2 ? static_cast<std::size_t>(n) - 1 : 1;  // samples 1..end-1
    for (std::size_t base = 1; base < end; base += 64) {
        const int count = static_cast<int>(std::min<std::size_t>(64, end - base));
        std::uint64_t lo, hi;
        test_block(z, base, count, lo, hi);
        append(lo, base, t, z, min_time, min_value, at.min_at, mins);
        append(hi, base, t, z, max_time, max_value, at.max_at, maxs);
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
// With `at`, the stretches between listed extrema come from their samples.
template <class Use>
void both_envelopes(const double *t, int n, const extr_record &r, const ExtremaSamples *at, local_mean_record &w,
                    Use use) noexcept {
    spline_second_derivatives_pair(r.max_time, r.max_value, r.max_count, w.spline_d2, w.spline_sweep,
                                   r.min_time, r.min_value, r.min_count, w.lower, w.upper);
    double *const upper = w.upper;
    auto store = [upper, t](int begin, int end, const SplineInterval &c) {
        evaluate_stretch(upper, t, begin, end, c);
    };
    if (at != nullptr) {
        for_each_stretch_at(r.max_time, r.max_value, w.spline_d2, r.max_count, t, n, at->max_at, at->maxs, store);
        for_each_stretch_at(r.min_time, r.min_value, w.lower, r.min_count, t, n, at->min_at, at->mins, use);
    } else {
        for_each_stretch(r.max_time, r.max_value, w.spline_d2, r.max_count, t, n, store);
        for_each_stretch(r.min_time, r.min_value, w.lower, r.min_count, t, n, use);
    }
}

// The stretches of the lower envelope made into mean and amplitude.
void mean_amplitude(const double *t, int n, const extr_record &knots, const ExtremaSamples *at,
                    local_mean_record &workspace, double *mean, double *amplitude) noexcept {
    const double *const upper = workspace.upper;
    both_envelopes(t, n, knots, at, workspace, [=](int begin, int end, const SplineInterval &c) {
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
void subtract_mean(const double *t, int n, const extr_record &knots, const ExtremaSamples *at,
                   local_mean_record &workspace, double *z) noexcept {
    const double *const upper = workspace.upper;
    both_envelopes(t, n, knots, at, workspace, [=](int begin, int end, const SplineInterval &c) {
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
