// The hot path of the bivariate means: the envelopes of one direction are
// evaluated a block of samples at a time into small local buffers and
// consumed at once; no envelope array is written. Every value is bit for
// bit the one `interpolation` gives for the same knots.
#ifndef EMD_CORE_COMPLEX_ENVELOPE_WALK_H
#define EMD_CORE_COMPLEX_ENVELOPE_WALK_H

#include <cmath>

#include "core/complex/lanes.h"
#include "core/real/spline.h"
#include "emd_c.h"

namespace emd::detail {

// spline_second_derivatives for two value lists on the same knots: the
// terms that depend on the knots alone (sigma, p, the M of the sweep) are
// formed once for both, in the same operations, so each result is the one
// the single solve gives.
inline void curve_second_derivatives(const double *x, const double *re, const double *im, int nk, double *d2_re,
                                     double *d2_im, double *sweep_re, double *sweep_im) noexcept {
    // The two coordinates side by side: each division of the single solve
    // by a term of the knots is one division of both lanes.
    d2_re[0] = 0.0;
    d2_im[0] = 0.0;
    sweep_re[0] = 0.0;
    sweep_im[0] = 0.0;
    Lanes left = (lanes(re[1], im[1]) - lanes(re[0], im[0])) / splat(x[1] - x[0]);
    Lanes sweep = splat(0.0);
    const Lanes six = splat(6.0);
    for (int i = 1; i < nk - 1; ++i) {
        const double span = x[i + 1] - x[i - 1];
        const double sigma = (x[i] - x[i - 1]) / span;
        const double p = sigma * d2_re[i - 1] + 2.0;
        const double m = (sigma - 1.0) / p;
        d2_re[i] = m;
        d2_im[i] = m;
        const Lanes right = (lanes(re[i + 1], im[i + 1]) - lanes(re[i], im[i])) / splat(x[i + 1] - x[i]);
        sweep = (six * (right - left) / splat(span) - splat(sigma) * sweep) / splat(p);
        sweep_re[i] = low(sweep);
        sweep_im[i] = high(sweep);
        left = right;
    }
    d2_re[nk - 1] = 0.0;
    d2_im[nk - 1] = 0.0;
    for (int k = nk - 2; k >= 0; --k) {
        d2_re[k] = d2_re[k + 1] * d2_re[k] + sweep_re[k];
        d2_im[k] = d2_im[k + 1] * d2_im[k] + sweep_im[k];
    }
}

// The real extrema of a list extended by the mirror: knots first ..
// first + count - 1, the sample of knot first + j in index[index_first + j].
struct SampledKnots {
    const int *index = nullptr;
    int index_first = 0;
    int first = 0;
    int count = 0;
};

// Samples of the walk are handed on a block at a time.
constexpr int kWalkBlock = 512;

// One spline of C coordinates on shared knots (an envelope curve has two,
// a real envelope one) evaluated along the instants, a block at a time,
// with the walk of SplineCursor: instant tau belongs to the lowest interval
// k with tau < x[k + 1], never to one above the last (nk - 2); an instant
// exactly on the last knot gets that knot's value. Each stretch of samples
// on one interval is evaluated two instants at a time with the interval's
// terms in both lanes (the last pair may run one sample past the stretch:
// the next stretch writes that sample again). A stretch ends on the sample
// of its right knot when that knot is a real extremum (the knot's instant
// is that sample's), found without comparing instants one by one.
// Needs nk >= 2 knots and increasing instants.
template <int C>
class StretchFill {
public:
    // y[c], m[c]: the values and second derivatives of coordinate c.
    StretchFill(const double *x, const double *const (&y)[C], const double *const (&m)[C], int nk,
                SampledKnots sampled) noexcept
        : x_(x), last_(nk - 2), sampled_(sampled) {
        for (int c = 0; c < C; ++c) {
            y_[c] = y[c];
            m_[c] = m[c];
        }
    }

    // out[c]: kWalkBlock + 1 values for samples base .. base + len - 1.
    void fill(const double *t, int n, int base, int len, double *const (&out)[C]) noexcept {
        const int stop = base + len;
        int i = base;
        while (i < stop) {
            if (i == end_) start_stretch(t, n, i);
            const int e = end_ < stop ? end_ : stop;
            if (on_knot_) {
                for (int c = 0; c < C; ++c) out[c][i - base] = y_[c][last_ + 1];
                ++i;
                continue;
            }
            for (int s = i; s < e; s += 2) {
                if (s + 1 >= n) {
                    // The last sample of the signal, alone.
                    const double b = (t[s] - low(left_)) * low(inv_h_);
                    const double a = 1.0 - b;
                    const double a2 = a * a - 1.0;
                    const double b2 = b * b - 1.0;
                    for (int c = 0; c < C; ++c)
                        out[c][s - base] = a * (low(y0_[c]) + a2 * low(p0_[c])) + b * (low(y1_[c]) + b2 * low(p1_[c]));
                    break;
                }
                const Lanes tau = load_lanes(t + s);
                const Lanes b = (tau - left_) * inv_h_;
                const Lanes a = one() - b;
                const Lanes a2 = a * a - one();
                const Lanes b2 = b * b - one();
                for (int c = 0; c < C; ++c)
                    store_lanes(out[c] + (s - base), a * (y0_[c] + a2 * p0_[c]) + b * (y1_[c] + b2 * p1_[c]));
            }
            i = e;
        }
    }

private:
    static Lanes one() noexcept { return splat(1.0); }

    // Sample i starts a stretch: its interval, that interval's terms, and
    // the first sample past the stretch.
    void start_stretch(const double *t, int n, int i) noexcept {
        const double tau = t[i];
        int k = k_;
        while (k < last_ && !(tau < x_[k + 1])) ++k;
        if (k != loaded_) load(k);
        k_ = k;
        on_knot_ = false;
        const double right = x_[k + 1];
        if (k == last_ && !(tau < right)) {
            if (tau == right) {
                on_knot_ = true;
                end_ = i + 1;
            } else {
                end_ = n;  // past the last knot, extrapolated
            }
            return;
        }
        const int q = k + 1 - sampled_.first;
        if (q >= 0 && q < sampled_.count) {
            const int p = sampled_.index[sampled_.index_first + q];
            if (p > i && p < n && t[p] == right) {
                int j = p;
                while (j > i + 1 && !(t[j - 1] < right)) --j;
                end_ = j;
                return;
            }
        }
        int j = i + 1;
        while (j < n && t[j] < right) ++j;
        end_ = j;
    }

    // The terms of SplineInterval::load, coordinate by coordinate.
    void load(int k) noexcept {
        const double left = x_[k];
        const double h = x_[k + 1] - left;
        const double h2 = h * h / 6.0;
        left_ = splat(left);
        inv_h_ = splat(1.0 / h);
        for (int c = 0; c < C; ++c) {
            y0_[c] = splat(y_[c][k]);
            y1_[c] = splat(y_[c][k + 1]);
            p0_[c] = splat(m_[c][k] * h2);
            p1_[c] = splat(m_[c][k + 1] * h2);
        }
        loaded_ = k;
    }

    const double *x_;
    const double *y_[C];
    const double *m_[C];
    int last_;
    SampledKnots sampled_;
    int k_ = 0;
    int loaded_ = -1;
    int end_ = 0;
    bool on_knot_ = false;
    Lanes left_{}, inv_h_{};
    Lanes y0_[C]{}, y1_[C]{}, p0_[C]{}, p1_[C]{};
};

// Hands use(base, len, upper_re, upper_im, lower_re, lower_im) the curves
// through the extended maxima and minima of `ex` for samples base ..
// base + len - 1, a block at a time. The second derivatives are solved
// into the envelope arrays of `lm` (spline_d2 and spline_sweep are the
// scratch of the solves); each list needs 2 knots or more, and t must
// increase.
template <class Use>
void walk_curves(const double *t, int n, const extr_record &ex, SampledKnots maxima, SampledKnots minima,
                 local_mean_record &lm, Use use) noexcept {
    curve_second_derivatives(ex.max_time, ex.max_re, ex.max_im, ex.max_count, lm.upper_re, lm.upper_im,
                             lm.spline_sweep, lm.spline_d2);
    curve_second_derivatives(ex.min_time, ex.min_re, ex.min_im, ex.min_count, lm.lower_re, lm.lower_im,
                             lm.spline_sweep, lm.spline_d2);
    StretchFill<2> upper(ex.max_time, {ex.max_re, ex.max_im}, {lm.upper_re, lm.upper_im}, ex.max_count, maxima);
    StretchFill<2> lower(ex.min_time, {ex.min_re, ex.min_im}, {lm.lower_re, lm.lower_im}, ex.min_count, minima);
    alignas(16) double upper_re[kWalkBlock + 1];
    alignas(16) double upper_im[kWalkBlock + 1];
    alignas(16) double lower_re[kWalkBlock + 1];
    alignas(16) double lower_im[kWalkBlock + 1];
    for (int base = 0; base < n; base += kWalkBlock) {
        const int len = n - base < kWalkBlock ? n - base : kWalkBlock;
        upper.fill(t, n, base, len, {upper_re, upper_im});
        lower.fill(t, n, base, len, {lower_re, lower_im});
        use(base, len, static_cast<const double *>(upper_re), static_cast<const double *>(upper_im),
            static_cast<const double *>(lower_re), static_cast<const double *>(lower_im));
    }
}

// spline_second_derivatives for two knot lists at once (a into ma with
// scratch ua, b into mb with scratch ub), the two lists side by side while
// both have knots: each lane does the single solve's operations, so each
// result is the one that solve gives. Needs na, nb >= 3.
inline void spline_second_derivatives_side_by_side(const double *xa, const double *ya, int na, double *ma,
                                                   double *ua, const double *xb, const double *yb, int nb,
                                                   double *mb, double *ub) noexcept {
    ma[0] = 0.0;
    ua[0] = 0.0;
    mb[0] = 0.0;
    ub[0] = 0.0;
    Lanes left = (lanes(ya[1], yb[1]) - lanes(ya[0], yb[0])) / (lanes(xa[1], xb[1]) - lanes(xa[0], xb[0]));
    Lanes m = splat(0.0);
    Lanes u = splat(0.0);
    const Lanes one = splat(1.0), two = splat(2.0), six = splat(6.0);
    const int both = (na < nb ? na : nb) - 1;
    int i = 1;
    for (; i < both; ++i) {
        const Lanes x0 = lanes(xa[i - 1], xb[i - 1]);
        const Lanes x1 = lanes(xa[i], xb[i]);
        const Lanes x2 = lanes(xa[i + 1], xb[i + 1]);
        const Lanes span = x2 - x0;
        const Lanes sigma = (x1 - x0) / span;
        const Lanes p = sigma * m + two;
        m = (sigma - one) / p;
        ma[i] = low(m);
        mb[i] = high(m);
        const Lanes right = (lanes(ya[i + 1], yb[i + 1]) - lanes(ya[i], yb[i])) / (x2 - x1);
        u = (six * (right - left) / span - sigma * u) / p;
        ua[i] = low(u);
        ub[i] = high(u);
        left = right;
    }
    // The longer list alone.
    const bool a_longer = na > nb;
    const double *x = a_longer ? xa : xb;
    const double *y = a_longer ? ya : yb;
    double *md = a_longer ? ma : mb;
    double *ud = a_longer ? ua : ub;
    const int nk = a_longer ? na : nb;
    double left_slope = a_longer ? low(left) : high(left);
    for (; i < nk - 1; ++i) spline_sweep_knot(x, y, md, ud, left_slope, i);
    ma[na - 1] = 0.0;
    mb[nb - 1] = 0.0;
    for (int k = na - 2; k >= 0; --k) ma[k] = ma[k + 1] * ma[k] + ua[k];
    for (int k = nb - 2; k >= 0; --k) mb[k] = mb[k + 1] * mb[k] + ub[k];
}

// Hands use(base, len, upper, lower) the real envelopes through the
// extended extrema of `ex` for samples base .. base + len - 1, a block at a
// time. The second derivatives go to spline_d2 (upper) and `lower`
// (lower), with spline_sweep as the scratch of the solves, and with
// lower_sweep (min_count doubles, or null) that of the lower one so that
// the two are solved side by side; each list needs 2 knots or more, and t
// must increase.
template <class Use>
void walk_envelopes(const double *t, int n, const extr_record &ex, SampledKnots maxima, SampledKnots minima,
                    local_mean_record &lm, double *lower_sweep, Use use) noexcept {
    if (lower_sweep != nullptr && ex.max_count >= 3 && ex.min_count >= 3) {
        spline_second_derivatives_side_by_side(ex.max_time, ex.max_value, ex.max_count, lm.spline_d2,
                                               lm.spline_sweep, ex.min_time, ex.min_value, ex.min_count, lm.lower,
                                               lower_sweep);
    } else {
        spline_second_derivatives(ex.max_time, ex.max_value, ex.max_count, lm.spline_d2, lm.spline_sweep);
        spline_second_derivatives(ex.min_time, ex.min_value, ex.min_count, lm.lower, lm.spline_sweep);
    }
    StretchFill<1> upper(ex.max_time, {ex.max_value}, {lm.spline_d2}, ex.max_count, maxima);
    StretchFill<1> lower(ex.min_time, {ex.min_value}, {lm.lower}, ex.min_count, minima);
    alignas(16) double upper_values[kWalkBlock + 1];
    alignas(16) double lower_values[kWalkBlock + 1];
    for (int base = 0; base < n; base += kWalkBlock) {
        const int len = n - base < kWalkBlock ? n - base : kWalkBlock;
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
