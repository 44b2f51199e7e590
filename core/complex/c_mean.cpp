// Bivariate local mean, algorithm 1: on each of nbphases directions, the
// upper and lower envelope curves of the plane drawn through the complex
// samples at the maxima and at the minima of the projection. The mean is
// the average over the directions of (U + L) / 2, the amplitude that of
// |U - L| / 2.
#include <cmath>
#include <cstddef>

#include "core/complex/complex_core.h"
#include "core/complex/direction_records.h"
#include "core/real/sifting.h"
#include "core/complex/envelope_walk.h"
#include "core/real/sifting.h"
#include "core/export.h"
#include "emd_c.h"
#include "parallel/pool.h"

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

void clear_sums(emd_complex *mean, double *amp, int n) noexcept {
    for (int j = 0; j < n; ++j) {
        mean[j] = emd_complex{0.0, 0.0};
        amp[j] = 0.0;
    }
}

// D = 2 nbphases, formed in double so that no count of directions overflows.
double divisor(int nbphases) noexcept { return 2.0 * static_cast<double>(nbphases); }

// One direction of a group, after its phase alone: its records, the
// knots of its curves with their samples, and whether it had extrema
// enough.
struct CurvesDirection {
    extr_record *ex;
    local_mean_record *lm;
    SampledKnots maxima, minima;
    bool ok;
};

// The part of a direction that needs no other: extrema, their extension,
// the second derivatives of both curves.
void solve_direction(const double *t, const emd_complex *z, int n, Direction direction, CurvesDirection &c) noexcept {
    extr_record *const ex = c.ex;
    scan_complex_extrema(t, z, direction, n, ex);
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

// mean += (U + L) / D and amp += |U - L| / D along the curves of one
// direction, two samples at a time, with the operations of the exported
// routine in each lane. The first direction adds to 0.0 instead of reading
// mean and amp, which need no clearing before.
template <bool kExactInverse>
struct CurveSums {
    emd_complex *mean;
    double *amp;
    Divisor D;
    bool first;

    void operator()(int base, int len, const double *ur, const double *ui, const double *lr,
                    const double *li) const noexcept {
        const Lanes zero = splat(0.0);
        const double d = D.value();
        const double inverse = D.inverse();
        const Lanes d_lanes = splat(d);
        const Lanes inverse_lanes = splat(inverse);
        double *const sums = reinterpret_cast<double *>(mean);
        int j = 0;
        for (; j + 1 < len; j += 2) {
            const Lanes upper_re = load_lanes(ur + j), upper_im = load_lanes(ui + j);
            const Lanes lower_re = load_lanes(lr + j), lower_im = load_lanes(li + j);
            const Lanes sum_re = upper_re + lower_re;
            const Lanes sum_im = upper_im + lower_im;
            const Lanes dre = upper_re - lower_re;
            const Lanes dim = upper_im - lower_im;
            const Lanes spread = sqrt_lanes(dre * dre + dim * dim);
            // Sample base + j and base + j + 1 as (re, im).
            const Lanes at_j = low_pair(sum_re, sum_im);
            const Lanes at_next = high_pair(sum_re, sum_im);
            double *const m0 = sums + 2 * static_cast<std::size_t>(base + j);
            double *const a0 = amp + base + j;
            if constexpr (kExactInverse) {
                store_lanes(m0, (first ? zero : load_lanes(m0)) + at_j * inverse_lanes);
                store_lanes(m0 + 2, (first ? zero : load_lanes(m0 + 2)) + at_next * inverse_lanes);
                store_lanes(a0, (first ? zero : load_lanes(a0)) + spread * inverse_lanes);
            } else {
                store_lanes(m0, (first ? zero : load_lanes(m0)) + at_j / d_lanes);
                store_lanes(m0 + 2, (first ? zero : load_lanes(m0 + 2)) + at_next / d_lanes);
                store_lanes(a0, (first ? zero : load_lanes(a0)) + spread / d_lanes);
            }
        }
        for (; j < len; ++j) {
            const int i = base + j;
            const double sum_re = ur[j] + lr[j];
            const double sum_im = ui[j] + li[j];
            const double dre = ur[j] - lr[j];
            const double dim = ui[j] - li[j];
            const double spread = root(dre * dre + dim * dim);
            if constexpr (kExactInverse) {
                mean[i].re = (first ? 0.0 : mean[i].re) + sum_re * inverse;
                mean[i].im = (first ? 0.0 : mean[i].im) + sum_im * inverse;
                amp[i] = (first ? 0.0 : amp[i]) + spread * inverse;
            } else {
                mean[i].re = (first ? 0.0 : mean[i].re) + sum_re / d;
                mean[i].im = (first ? 0.0 : mean[i].im) + sum_im / d;
                amp[i] = (first ? 0.0 : amp[i]) + spread / d;
            }
        }
    }
};

// The sums of `count` solved directions, the first of them direction
// `first_k` of the mean. Blocks of samples side by side: each sample is
// summed over the directions in direction order whichever thread takes its
// block.
template <bool kExactInverse>
void accumulate_curves(const double *t, int n, const CurvesDirection *group, int count, int first_k,
                       emd_complex *mean, double *amp, Divisor D, int threads) noexcept {
    auto body = [&](std::size_t b, int) {
        const int begin = static_cast<int>(b) * kPassBlock;
        const int end = n - begin < kPassBlock ? n : begin + kPassBlock;
        for (int g = 0; g < count; ++g) {
            const CurvesDirection &c = group[g];
            walk_curves(t, n, *c.ex, c.maxima, c.minima, *c.lm, begin, end,
                        CurveSums<kExactInverse>{mean, amp, D, first_k + g == 0});
        }
    };
    parallel_for(static_cast<std::size_t>(pass_blocks(n)), pass_blocks(n) < 3 ? 1 : threads, body);
}

}  // namespace

int curves_mean_and_amplitude(const double *t, const emd_complex *z, emd_complex *mean, double *amp, int n,
                              int nbphases, extr_record *ex, local_mean_record *lm, Diagnostics &diagnostics,
                              int threads, DirectionRecords *more) noexcept {
    if (nbphases < 1) clear_sums(mean, amp, n);
    const Divisor D(divisor(nbphases));
    // Directions go in groups, the first of each in the caller's records
    // and the others in records of their own, solved side by side; with no
    // records of their own, one at a time.
    const int spare = more == nullptr ? 0 : more->count();
    const int group_size = 1 + (spare < kDirectionGroup - 1 ? spare : kDirectionGroup - 1);
    CurvesDirection group[kDirectionGroup];
    for (int k0 = 0; k0 < nbphases; k0 += group_size) {
        const int count = nbphases - k0 < group_size ? nbphases - k0 : group_size;
        for (int g = 0; g < count; ++g) {
            group[g].ex = g == 0 ? ex : &(*more)[g - 1].extrema;
            group[g].lm = g == 0 ? lm : &(*more)[g - 1].envelopes;
        }
        auto solve = [&](std::size_t g, int) {
            const int k = k0 + static_cast<int>(g);
            solve_direction(t, z, n, Direction::of(phase_angle(k, nbphases)), group[g]);
        };
        parallel_for(static_cast<std::size_t>(count), pass_blocks(n) < 3 ? 1 : threads, solve);
        // The directions up to the first without extrema enough count and
        // are summed, as one at a time would have left them.
        int done = 0;
        while (done < count && group[done].ok) {
            if (group[done].ex->min_count > kManyExtrema) ++diagnostics.too_many_extrema;
            ++done;
        }
        if (done > 0 && D.exact())
            accumulate_curves<true>(t, n, group, done, k0, mean, amp, D, threads);
        else if (done > 0)
            accumulate_curves<false>(t, n, group, done, k0, mean, amp, D, threads);
        if (done < count) {
            if (k0 + done == 0) clear_sums(mean, amp, n);
            return 1;
        }
    }
    return 0;
}

// The exported c_mean: a list too long for the spline keeps the envelope
// it had (the workspace starts cleared, so that is always a written value).
int c_mean_counted(const double *t, const emd_complex *z, emd_complex *mean, int n, int nbphases, extr_record *ex,
                   local_mean_record *lm, Diagnostics &diagnostics) noexcept {
    for (int j = 0; j < n; ++j) mean[j] = emd_complex{0.0, 0.0};
    const double D = divisor(nbphases);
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
    const double D = divisor(nbphases);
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
