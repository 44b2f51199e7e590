// The hot path of the bivariate means: the envelopes of one direction are
// evaluated a block of samples at a time into small local buffers and
// consumed at once; no envelope array is written. Every value is bit for
// bit the one `interpolation` gives for the same knots.
#ifndef EMD_CORE_COMPLEX_ENVELOPE_WALK_H
#define EMD_CORE_COMPLEX_ENVELOPE_WALK_H

#include <cmath>

#include "core/lanes.h"
#include "core/spline/fill.h"
#include "core/spline/solve.h"
#include "emd_core.h"

namespace emd::detail {

// Hands use(base, len, upper_re, upper_im, lower_re, lower_im) the curves
// through the extended maxima and minima of `ex` for samples from ..
// to - 1, a block at a time, with second derivatives solved by
// solve_curves. Blocks start at `from` and every kWalkBlock samples after.
template <class Use>
void walk_curves(const double *t, int n, const extr_record &ex, SampledKnots maxima, SampledKnots minima,
                 const local_mean_record &lm, int from, int to, Use use) noexcept {
    StretchFill<2> upper(ex.max_time, {ex.max_re, ex.max_im}, {lm.upper_re, lm.upper_im}, ex.max_count, t, n, maxima);
    StretchFill<2> lower(ex.min_time, {ex.min_re, ex.min_im}, {lm.lower_re, lm.lower_im}, ex.min_count, t, n, minima);
    upper.seek(from);
    lower.seek(from);
    alignas(32) double upper_re[kWalkBlock + kWalkSpill];
    alignas(32) double upper_im[kWalkBlock + kWalkSpill];
    alignas(32) double lower_re[kWalkBlock + kWalkSpill];
    alignas(32) double lower_im[kWalkBlock + kWalkSpill];
    for (int base = from; base < to; base += kWalkBlock) {
        const int len = to - base < kWalkBlock ? to - base : kWalkBlock;
        upper.fill(t, n, base, len, {upper_re, upper_im});
        lower.fill(t, n, base, len, {lower_re, lower_im});
        use(base, len, static_cast<const double *>(upper_re), static_cast<const double *>(upper_im),
            static_cast<const double *>(lower_re), static_cast<const double *>(lower_im));
    }
}

// The second derivatives of both curves of `ex` into the envelope arrays of
// `lm` (spline_d2 and spline_sweep are the scratch of the solves); each
// list needs 2 knots or more.
inline void solve_curves(const extr_record &ex, local_mean_record &lm) noexcept {
    spline_second_derivatives_shared(ex.max_time, ex.max_re, ex.max_im, ex.max_count, lm.upper_re, lm.upper_im,
                                     lm.spline_sweep, lm.spline_d2);
    spline_second_derivatives_shared(ex.min_time, ex.min_re, ex.min_im, ex.min_count, lm.lower_re, lm.lower_im,
                                     lm.spline_sweep, lm.spline_d2);
}

// The second derivatives of both real envelopes of `ex`: the upper one into
// `upper_d2` with `upper_sweep` as scratch, the lower one into `lower_d2`
// with `lower_sweep` (each list needs 2 knots or more).
inline void solve_envelopes(const extr_record &ex, double *upper_d2, double *upper_sweep, double *lower_d2,
                            double *lower_sweep) noexcept {
    spline_second_derivatives_pair(ex.max_time, ex.max_value, ex.max_count, upper_d2, upper_sweep, ex.min_time,
                                   ex.min_value, ex.min_count, lower_d2, lower_sweep);
}

// Hands use(base, len, upper, lower) the real envelopes through the
// extended extrema of `ex` (second derivatives upper_d2 and lower_d2) for
// samples from .. to - 1, a block at a time.
template <class Use>
void walk_envelopes(const double *t, int n, const extr_record &ex, SampledKnots maxima, SampledKnots minima,
                    const double *upper_d2, const double *lower_d2, int from, int to, Use use) noexcept {
    StretchFill<1> upper(ex.max_time, {ex.max_value}, {upper_d2}, ex.max_count, t, n, maxima);
    StretchFill<1> lower(ex.min_time, {ex.min_value}, {lower_d2}, ex.min_count, t, n, minima);
    upper.seek(from);
    lower.seek(from);
    alignas(32) double upper_values[kWalkBlock + kWalkSpill];
    alignas(32) double lower_values[kWalkBlock + kWalkSpill];
    for (int base = from; base < to; base += kWalkBlock) {
        const int len = to - base < kWalkBlock ? to - base : kWalkBlock;
        upper.fill(t, n, base, len, {upper_values});
        lower.fill(t, n, base, len, {lower_values});
        use(base, len, static_cast<const double *>(upper_values), static_cast<const double *>(lower_values));
    }
}

// x / d for a divisor fixed for a whole pass: a multiplication by 1 / d
// when d is a power of two (the quotient is then the same bits), else the
// division itself.
class Divisor {
public:
    explicit Divisor(double d) noexcept : d_(d) {
        int exponent = 0;
        exact_ = std::isfinite(d) && std::frexp(d, &exponent) == 0.5 && exponent > -1020 && exponent < 1020;
        inverse_ = exact_ ? 1.0 / d : 0.0;
    }
    bool exact() const noexcept { return exact_; }
    double inverse() const noexcept { return inverse_; }
    double value() const noexcept { return d_; }

private:
    double d_;
    double inverse_;
    bool exact_;
};

}  // namespace emd::detail

#endif  // EMD_CORE_COMPLEX_ENVELOPE_WALK_H
