// Bivariate local mean, algorithm 1: on each of nbphases directions, the
// upper and lower envelope curves of the plane drawn through the complex
// samples at the maxima and at the minima of the projection. The mean is
// the average over the directions of (U + L) / 2, the amplitude that of
// |U - L| / 2.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/complex/complex_core.h"
#include "core/complex/complex_pass.h"
#include "core/complex/direction_records.h"
#include "core/complex/envelope_walk.h"
#include "core/complex/mean_kernels.h"
#include "core/real/sifting.h"
#include "core/export.h"
#include "emd_core.h"

namespace emd::detail {
namespace {

// Extrema and their extension along one direction; false when the
// direction has too few extrema for its ends to be extended.
bool direction_extrema(const double *t, const emd_complex *z, int n, Direction direction,
                       extr_record *ex) noexcept {
    scan_complex_extrema(t, z, direction, n, ex);
    if (ex->min_count + ex->max_count < 3) return false;
    return extend_complex_extrema(t, z, direction, n, ex);
}

void upper_envelope(const double *t, int n, const extr_record *ex, local_mean_record *lm) noexcept {
    envelope(lm->upper_re, ex->max_time, ex->max_re, usable_knots(*ex, ex->max_count), t, n,
             lm->spline_d2, lm->spline_sweep);
    envelope(lm->upper_im, ex->max_time, ex->max_im, usable_knots(*ex, ex->max_count), t, n,
             lm->spline_d2, lm->spline_sweep);
}

void lower_envelope(const double *t, int n, const extr_record *ex, local_mean_record *lm) noexcept {
    envelope(lm->lower_re, ex->min_time, ex->min_re, usable_knots(*ex, ex->min_count), t, n,
             lm->spline_d2, lm->spline_sweep);
    envelope(lm->lower_im, ex->min_time, ex->min_im, usable_knots(*ex, ex->min_count), t, n,
             lm->spline_d2, lm->spline_sweep);
}

// D = 2 nbphases, formed in double so that no count of directions overflows.
double curve_divisor(int nbphases) noexcept { return 2.0 * static_cast<double>(nbphases); }

// The extrema of the group's `count` directions, the first of them
// direction first_k of the mean.
void scan_group(const double *t, const emd_complex *z, int n, int first_k, int nbphases, SolvedDirection *group,
                int count, Direction *directions) noexcept {
    extr_record *records[kDirectionGroup] = {};
    for (int g = 0; g < count; ++g) {
        directions[g] = Direction::of(phase_angle(first_k + g, nbphases));
        records[g] = group[g].ex;
    }
    scan_complex_extrema_group(t, z, n, directions, records, count);
}

// After the scan, the part of a direction the last count needs: their
// extension; ok when the direction has extrema enough for its curves.
void extend_scanned(const double *t, const emd_complex *z, int n, Direction direction, SolvedDirection &c) noexcept {
    extr_record *const ex = c.ex;
    c.ok = ex->min_count + ex->max_count >= 3 && extend_complex_extrema(t, z, direction, n, ex);
}

// After the scan, the rest of a direction that needs no other: the
// extension of its extrema, the second derivatives of both curves.
void solve_scanned(const double *t, const emd_complex *z, int n, Direction direction, SolvedDirection &c) noexcept {
    extr_record *const ex = c.ex;
    const int real_min = ex->min_count;
    const int real_max = ex->max_count;
    c.ok = real_min + real_max >= 3 && extend_complex_extrema(t, z, direction, n, ex);
    if (!c.ok) return;
    // The real extrema now sit from slot d, with their sample indices.
    const int d = (ex->min_count - real_min) / 2;
    c.maxima = SampledKnots{ex->max_index, d, d, real_max};
    c.minima = SampledKnots{ex->min_index, d, d, real_min};
    solve_curves(*ex, *c.lm);
}

// sums = prior + (U + L) / D and, with kAmplitude, amp += |U - L| / D
// along the curves of one direction, two samples at a time, with the
// operations of the exported routine in each lane; sums and prior hold
// (re, im) and amp the amplitude of the samples from `origin` (prior is
// sums itself, or the sums so far held elsewhere). The first direction
// adds to 0.0 instead of reading them, which need no clearing before.
template <bool kExactInverse, bool kAmplitude>
struct CurveSums {
    double *sums;
    const double *prior;
    double *amp;
    int origin;
    Divisor D;
    bool first;

    void operator()(int base, int len, const double *ur, const double *ui, const double *lr,
                    const double *li) const noexcept {
        const Lanes zero = splat(0.0);
        const double d = D.value();
        const double inverse = D.inverse();
        const Lanes d_lanes = splat(d);
        const Lanes inverse_lanes = splat(inverse);
        const int at = base - origin;
        int j = 0;
        for (; j + 1 < len; j += 2) {
            const Lanes upper_re = load_lanes(ur + j), upper_im = load_lanes(ui + j);
            const Lanes lower_re = load_lanes(lr + j), lower_im = load_lanes(li + j);
            const Lanes sum_re = upper_re + lower_re;
            const Lanes sum_im = upper_im + lower_im;
            // Sample base + j and base + j + 1 as (re, im).
            const Lanes at_j = low_pair(sum_re, sum_im);
            const Lanes at_next = high_pair(sum_re, sum_im);
            double *const m0 = sums + 2 * static_cast<std::size_t>(at + j);
            const double *const p0 = prior + 2 * static_cast<std::size_t>(at + j);
            if constexpr (kExactInverse) {
                store_lanes(m0, (first ? zero : load_lanes(p0)) + at_j * inverse_lanes);
                store_lanes(m0 + 2, (first ? zero : load_lanes(p0 + 2)) + at_next * inverse_lanes);
            } else {
                store_lanes(m0, (first ? zero : load_lanes(p0)) + at_j / d_lanes);
                store_lanes(m0 + 2, (first ? zero : load_lanes(p0 + 2)) + at_next / d_lanes);
            }
            if constexpr (kAmplitude) {
                const Lanes dre = upper_re - lower_re;
                const Lanes dim = upper_im - lower_im;
                const Lanes spread = sqrt_lanes(dre * dre + dim * dim);
                double *const a0 = amp + at + j;
                if constexpr (kExactInverse)
                    store_lanes(a0, (first ? zero : load_lanes(a0)) + spread * inverse_lanes);
                else
                    store_lanes(a0, (first ? zero : load_lanes(a0)) + spread / d_lanes);
            }
        }
        for (; j < len; ++j) {
            double *const m = sums + 2 * static_cast<std::size_t>(at + j);
            const double *const p = prior + 2 * static_cast<std::size_t>(at + j);
            const double sum_re = ur[j] + lr[j];
            const double sum_im = ui[j] + li[j];
            if constexpr (kExactInverse) {
                m[0] = (first ? 0.0 : p[0]) + sum_re * inverse;
                m[1] = (first ? 0.0 : p[1]) + sum_im * inverse;
            } else {
                m[0] = (first ? 0.0 : p[0]) + sum_re / d;
                m[1] = (first ? 0.0 : p[1]) + sum_im / d;
            }
            if constexpr (kAmplitude) {
                const double dre = ur[j] - lr[j];
                const double dim = ui[j] - li[j];
                const double spread = root(dre * dre + dim * dim);
                double &a = amp[at + j];
                if constexpr (kExactInverse)
                    a = (first ? 0.0 : a) + spread * inverse;
                else
                    a = (first ? 0.0 : a) + spread / d;
            }
        }
    }
};

// The sums of `count` solved directions over samples begin .. end - 1, each
// sample summed over the directions in direction order.
template <bool kExactInverse, bool kAmplitude>
void accumulate_curves(const double *t, int n, const SolvedDirection *group, int count, int first_k,
                       emd_complex *mean, double *amp, Divisor D, int begin, int end) noexcept {
    double *const sums = reinterpret_cast<double *>(mean);
    for (int g = 0; g < count; ++g) {
        const SolvedDirection &c = group[g];
        walk_curves(t, n, *c.ex, c.maxima, c.minima, *c.lm, begin, end,
                    CurveSums<kExactInverse, kAmplitude>{sums, sums, amp, 0, D, first_k + g == 0});
    }
}

}  // namespace

double CurveMean::divisor(int nbphases) noexcept { return curve_divisor(nbphases); }

void CurveMean::take(SolvedDirection *group, int count, const MeanRecords &records) noexcept {
    for (int g = 0; g < count; ++g) {
        group[g].ex = g == 0 ? records.ex : &(*records.more)[g - 1].extrema;
        group[g].lm = g == 0 ? records.lm : &(*records.more)[g - 1].envelopes;
    }
}

void CurveMean::solve(const double *t, const emd_complex *z, int n, int first_k, int nbphases,
                      SolvedDirection *group, int count) noexcept {
    Direction directions[kDirectionGroup] = {};
    scan_group(t, z, n, first_k, nbphases, group, count, directions);
    for (int g = 0; g < count; ++g) solve_scanned(t, z, n, directions[g], group[g]);
}

void CurveMean::extend(const double *t, const emd_complex *z, int n, int first_k, int nbphases,
                       SolvedDirection *group, int count) noexcept {
    Direction directions[kDirectionGroup] = {};
    scan_group(t, z, n, first_k, nbphases, group, count, directions);
    for (int g = 0; g < count; ++g) extend_scanned(t, z, n, directions[g], group[g]);
}

namespace {

// The two sample passes of the kind, cloned (see complex_pass.h). Their
// names differ from the other mean's: clang gives the clones' resolvers
// outside linkage even in an unnamed namespace.
EMD_COMPLEX_PASS void accumulate_curves_pass(bool amplitude, const double *t, int n, const SolvedDirection *group,
                                             int count, int first_k, emd_complex *mean, double *amp, Divisor D,
                                             int begin, int end) noexcept {
    with_sum_form(D.exact(), amplitude, [&]<bool kExactInverse, bool kAmplitude>() {
        accumulate_curves<kExactInverse, kAmplitude>(t, n, group, count, first_k, mean, amp, D, begin, end);
    });
}

EMD_COMPLEX_PASS void add_curves_pass(const double *t, int n, const SolvedDirection &c, bool first, Divisor D, int from,
                                      int to, double *sums, const double *before) noexcept {
    if (D.exact())
        walk_curves(t, n, *c.ex, c.maxima, c.minima, *c.lm, from, to,
                    CurveSums<true, false>{sums, before, nullptr, from, D, first});
    else
        walk_curves(t, n, *c.ex, c.maxima, c.minima, *c.lm, from, to,
                    CurveSums<false, false>{sums, before, nullptr, from, D, first});
}

}  // namespace

void CurveMean::accumulate(bool amplitude, const double *t, int n, const SolvedDirection *group, int count,
                           int first_k, emd_complex *mean, double *amp, Divisor D, int begin, int end) noexcept {
    accumulate_curves_pass(amplitude, t, n, group, count, first_k, mean, amp, D, begin, end);
}

void CurveMean::add(const double *t, int n, const SolvedDirection &c, bool first, Divisor D, int from, int to,
                    double *sums, const double *before) noexcept {
    add_curves_pass(t, n, c, first, D, from, to, sums, before);
}

// The exported c_mean: a list too long for the spline keeps the envelope
// it had (the workspace starts cleared, so that is always a written value).
int c_mean_counted(const double *t, const emd_complex *z, emd_complex *mean, int n, int nbphases, extr_record *ex,
                   local_mean_record *lm, Diagnostics &diagnostics) noexcept {
    for (int j = 0; j < n; ++j) mean[j] = emd_complex{0.0, 0.0};
    const double D = curve_divisor(nbphases);
    for (int k = 0; k < nbphases; ++k) {
        const Direction direction = Direction::of(phase_angle(k, nbphases));
        if (!direction_extrema(t, z, n, direction, ex)) return 1;
        if (ex->max_count >= kManyExtrema)
            ++diagnostics.too_many_extrema;
        else
            upper_envelope(t, n, ex, lm);
        if (ex->min_count >= kManyExtrema)
            ++diagnostics.too_many_extrema;
        else
            lower_envelope(t, n, ex, lm);
        const double *ur = lm->upper_re, *ui = lm->upper_im, *lr = lm->lower_re, *li = lm->lower_im;
        for (int j = 0; j < n; ++j) {
            mean[j].re += (ur[j] + lr[j]) / D;
            mean[j].im += (ui[j] + li[j]) / D;
        }
    }
    return 0;
}

int c_mean_and_amplitude_counted(const double *t, const emd_complex *z, emd_complex *mean, double *amp, int n,
                                 int nbphases, extr_record *ex, local_mean_record *lm,
                                 Diagnostics &diagnostics) noexcept {
    for (int j = 0; j < n; ++j) {
        mean[j] = emd_complex{0.0, 0.0};
        amp[j] = 0.0;
    }
    const double D = curve_divisor(nbphases);
    for (int k = 0; k < nbphases; ++k) {
        const Direction direction = Direction::of(phase_angle(k, nbphases));
        if (!direction_extrema(t, z, n, direction, ex)) return 1;
        upper_envelope(t, n, ex, lm);
        lower_envelope(t, n, ex, lm);
        if (ex->min_count > kManyExtrema) ++diagnostics.too_many_extrema;
        const double *ur = lm->upper_re, *ui = lm->upper_im, *lr = lm->lower_re, *li = lm->lower_im;
        for (int j = 0; j < n; ++j) {
            mean[j].re += (ur[j] + lr[j]) / D;
            mean[j].im += (ui[j] + li[j]) / D;
        }
        for (int j = 0; j < n; ++j) {
            const double dre = ur[j] - lr[j];
            const double dim = ui[j] - li[j];
            amp[j] += std::sqrt(dre * dre + dim * dim) / D;
        }
    }
    return 0;
}

}  // namespace emd::detail

extern "C" {

// mean, amp: n values; ex: not read; stop: {threshold, tolerance}; n;
// iterations: sifting iterations already spent on the candidate. 1 = stop
// sifting (also after 1000 iterations), 0 = sift again. The amplitude
// enters with its sign.
EMD_API int c_stop_sifting(const emd_complex *mean, const double *amp, const extr_record *ex, const double *stop,
                           int n, int iterations) noexcept {
    (void)ex;
    if (iterations >= 1000) return 1;
    const double threshold = stop[0];
    const double limit = static_cast<double>(n) * stop[1];
    long long outside = 0;
    for (int j = 0; j < n; ++j) {
        if (emd_cabs(mean[j]) > threshold * amp[j]) {
            ++outside;
            if (static_cast<double>(outside) > limit) return 0;
        }
    }
    return 1;
}

EMD_API int c2_stop_sifting(const emd_complex *mean, const double *amp, const extr_record *ex, const double *stop,
                            int n, int iterations) noexcept EMD_SECOND_NAME_OF(c_stop_sifting);

}  // extern "C"
