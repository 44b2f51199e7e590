// The hot path of the bivariate means: the envelopes of one direction are
// evaluated sample by sample and consumed at once, never stored. Every
// value is bit for bit the one `interpolation` gives for the same knots.
#ifndef EMD_CORE_COMPLEX_ENVELOPE_WALK_H
#define EMD_CORE_COMPLEX_ENVELOPE_WALK_H

#include <cmath>

#include "core/real/spline.h"
#include "emd_c.h"

namespace emd::detail {

// Both coordinates of one envelope curve on one interval: they share the
// knots, so A and B (and A^2 - 1, B^2 - 1) are formed once for the two.
struct CurveInterval {
    double left = 0, right = 0, inv_h = 0;
    double re0 = 0, re1 = 0, re_p0 = 0, re_p1 = 0;
    double im0 = 0, im1 = 0, im_p0 = 0, im_p1 = 0;

    void load(const double *x, const double *re, const double *im, const double *m_re, const double *m_im,
              int k) noexcept {
        left = x[k];
        right = x[k + 1];
        const double h = right - left;
        inv_h = 1.0 / h;
        const double h2 = h * h / 6.0;
        re0 = re[k];
        re1 = re[k + 1];
        re_p0 = m_re[k] * h2;
        re_p1 = m_re[k + 1] * h2;
        im0 = im[k];
        im1 = im[k + 1];
        im_p0 = m_im[k] * h2;
        im_p1 = m_im[k + 1] * h2;
    }

    // The same operations as SplineInterval::value, coordinate by coordinate.
    void value(double tau, double &out_re, double &out_im) const noexcept {
        const double b = (tau - left) * inv_h;
        const double a = 1.0 - b;
        const double a2 = a * a - 1.0;
        const double b2 = b * b - 1.0;
        out_re = a * (re0 + a2 * re_p0) + b * (re1 + b2 * re_p1);
        out_im = a * (im0 + a2 * im_p0) + b * (im1 + b2 * im_p1);
    }
};

// SplineCursor for a curve: the same walk over the intervals, the same
// handling of instants on or past the last knot.
class CurveCursor {
public:
    CurveCursor(const double *x, const double *re, const double *im, const double *m_re, const double *m_im,
                int nk) noexcept
        : x_(x), re_(re), im_(im), m_re_(m_re), m_im_(m_im), last_(nk - 2) {
        interval_.load(x_, re_, im_, m_re_, m_im_, 0);
    }

    void seek(double tau) noexcept {
        int k = k_;
        while (k < last_ && !(tau < x_[k + 1])) ++k;
        if (k != k_) {
            k_ = k;
            interval_.load(x_, re_, im_, m_re_, m_im_, k);
        }
    }

    double bound() const noexcept { return interval_.right; }

    void value(double tau, double &out_re, double &out_im) const noexcept { interval_.value(tau, out_re, out_im); }

    void value_checked(double tau, double &out_re, double &out_im) const noexcept {
        if (k_ == last_ && tau == interval_.right) {
            out_re = interval_.re1;
            out_im = interval_.im1;
            return;
        }
        interval_.value(tau, out_re, out_im);
    }

private:
    const double *x_, *re_, *im_, *m_re_, *m_im_;
    int last_;
    int k_ = 0;
    CurveInterval interval_;
};

// spline_second_derivatives for two value lists on the same knots: the
// terms that depend on the knots alone (sigma, p, the M of the sweep) are
// formed once for both, in the same operations, so each result is the one
// the single solve gives.
inline void curve_second_derivatives(const double *x, const double *re, const double *im, int nk, double *d2_re,
                                     double *d2_im, double *sweep_re, double *sweep_im) noexcept {
    d2_re[0] = 0.0;
    d2_im[0] = 0.0;
    sweep_re[0] = 0.0;
    sweep_im[0] = 0.0;
    double left_re = (re[1] - re[0]) / (x[1] - x[0]);
    double left_im = (im[1] - im[0]) / (x[1] - x[0]);
    for (int i = 1; i < nk - 1; ++i) {
        const double span = x[i + 1] - x[i - 1];
        const double sigma = (x[i] - x[i - 1]) / span;
        const double p = sigma * d2_re[i - 1] + 2.0;
        const double m = (sigma - 1.0) / p;
        d2_re[i] = m;
        d2_im[i] = m;
        const double right_re = (re[i + 1] - re[i]) / (x[i + 1] - x[i]);
        const double right_im = (im[i + 1] - im[i]) / (x[i + 1] - x[i]);
        sweep_re[i] = (6.0 * (right_re - left_re) / span - sigma * sweep_re[i - 1]) / p;
        sweep_im[i] = (6.0 * (right_im - left_im) / span - sigma * sweep_im[i - 1]) / p;
        left_re = right_re;
        left_im = right_im;
    }
    d2_re[nk - 1] = 0.0;
    d2_im[nk - 1] = 0.0;
    for (int k = nk - 2; k >= 0; --k) {
        d2_re[k] = d2_re[k + 1] * d2_re[k] + sweep_re[k];
        d2_im[k] = d2_im[k + 1] * d2_im[k] + sweep_im[k];
    }
}

// Hands use(i, upper_re, upper_im, lower_re, lower_im) every sample of the
// curves through the extended maxima and minima of `ex`. The second
// derivatives are solved into the envelope arrays of `lm` (spline_d2 and
// spline_sweep are the scratch of the solves); each list needs 2 knots or
// more.
template <class Use>
void walk_curves(const double *t, int n, const extr_record &ex, local_mean_record &lm, Use use) noexcept {
    curve_second_derivatives(ex.max_time, ex.max_re, ex.max_im, ex.max_count, lm.upper_re, lm.upper_im,
                             lm.spline_sweep, lm.spline_d2);
    curve_second_derivatives(ex.min_time, ex.min_re, ex.min_im, ex.min_count, lm.lower_re, lm.lower_im,
                             lm.spline_sweep, lm.spline_d2);
    CurveCursor upper(ex.max_time, ex.max_re, ex.max_im, lm.upper_re, lm.upper_im, ex.max_count);
    CurveCursor lower(ex.min_time, ex.min_re, ex.min_im, lm.lower_re, lm.lower_im, ex.min_count);
    int i = 0;
    while (i < n) {
        const double tau = t[i];
        upper.seek(tau);
        lower.seek(tau);
        const double upper_bound = upper.bound();
        const double lower_bound = lower.bound();
        if (!(tau < upper_bound) || !(tau < lower_bound)) {
            // On or past the last knot of one of them.
            double ur, ui, lr, li;
            upper.value_checked(tau, ur, ui);
            lower.value_checked(tau, lr, li);
            use(i, ur, ui, lr, li);
            ++i;
            continue;
        }
        // The samples before the next knot of either curve, then their
        // values from cursors held in locals (whose terms the stores of
        // `use` cannot touch).
        const double bound = upper_bound < lower_bound ? upper_bound : lower_bound;
        int end = i + 1;
        while (end < n && t[end] < bound) ++end;
        const CurveCursor u = upper;
        const CurveCursor l = lower;
        for (; i < end; ++i) {
            double ur, ui, lr, li;
            u.value(t[i], ur, ui);
            l.value(t[i], lr, li);
            use(i, ur, ui, lr, li);
        }
    }
}

// Hands use(i, upper, lower) every sample of the real envelopes through the
// extended extrema of `ex`. The second derivatives go to spline_d2 (upper)
// and `lower` (lower); each list needs 2 knots or more.
template <class Use>
void walk_envelopes(const double *t, int n, const extr_record &ex, local_mean_record &lm, Use use) noexcept {
    spline_second_derivatives(ex.max_time, ex.max_value, ex.max_count, lm.spline_d2, lm.spline_sweep);
    spline_second_derivatives(ex.min_time, ex.min_value, ex.min_count, lm.lower, lm.spline_sweep);
    SplineCursor upper(ex.max_time, ex.max_value, lm.spline_d2, ex.max_count);
    SplineCursor lower(ex.min_time, ex.min_value, lm.lower, ex.min_count);
    int i = 0;
    while (i < n) {
        const double tau = t[i];
        upper.seek(tau);
        lower.seek(tau);
        const double upper_bound = upper.bound();
        const double lower_bound = lower.bound();
        if (!(tau < upper_bound) || !(tau < lower_bound)) {
            use(i, upper.value_checked(tau), lower.value_checked(tau));
            ++i;
            continue;
        }
        const double bound = upper_bound < lower_bound ? upper_bound : lower_bound;
        int end = i + 1;
        while (end < n && t[end] < bound) ++end;
        const SplineCursor u = upper;
        const SplineCursor l = lower;
        for (; i < end; ++i) use(i, u.value(t[i]), l.value(t[i]));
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
