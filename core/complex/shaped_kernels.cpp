#include "core/complex/shaped_kernels.h"

#include <cmath>
#include <limits>

#include "core/angles.h"
#include "core/complex/complex_core.h"
#include "core/real/sifting.h"

namespace emd::detail {
namespace {

// The slopes of one coordinate's curve; a list of fewer than two knots
// needs none (its curve is a constant, or NaN with no knot).
void slopes_of(SplineKind kind, const double *x, const double *y, int nk, double *slopes,
               double *scratch) noexcept {
    if (nk >= 2) shaped_slopes(kind, x, y, nk, slopes, scratch);
}

// Walks the knot intervals of a list along increasing instants; the
// coordinates through the same knots share its basis.
class KnotCursor {
public:
    KnotCursor(const double *x, int nk, double first) noexcept
        : x_(x), nk_(nk), k_(nk >= 2 ? shaped_interval(x, nk, first) : 0) {}

    void move_to(double instant) noexcept {
        if (nk_ < 2) return;
        while (k_ < nk_ - 2 && instant > x_[k_ + 1]) ++k_;
        basis_ = HermiteBasis::at(x_, k_, instant);
    }
    double value(const double *y, const double *slopes) const noexcept {
        if (nk_ >= 2) return basis_.value(y, slopes, k_);
        return nk_ == 1 ? y[0] : std::numeric_limits<double>::quiet_NaN();
    }

private:
    const double *x_;
    int nk_;
    int k_;
    HermiteBasis basis_{};
};

// The curves' knots and their slopes (see solve_shaped_curves).
struct CurveKnots {
    KnotCursor upper, lower;
    const extr_record &ex;
    const local_mean_record &lm;

    CurveKnots(const ShapedDirection &d, double first) noexcept
        : upper(d.ex->max_time, usable_knots(*d.ex, d.ex->max_count), first),
          lower(d.ex->min_time, usable_knots(*d.ex, d.ex->min_count), first), ex(*d.ex), lm(*d.lm) {}

    // Upper (re, im) and lower (re, im) at an instant.
    void at(double instant, double &ur, double &ui, double &lr, double &li) noexcept {
        upper.move_to(instant);
        lower.move_to(instant);
        ur = upper.value(ex.max_re, lm.upper_re);
        ui = upper.value(ex.max_im, lm.upper_im);
        lr = lower.value(ex.min_re, lm.lower_re);
        li = lower.value(ex.min_im, lm.lower_im);
    }
};

struct ProjectionKnots {
    KnotCursor upper, lower;
    const extr_record &ex;
    const local_mean_record &lm;

    ProjectionKnots(const ShapedDirection &d, double first) noexcept
        : upper(d.ex->max_time, usable_knots(*d.ex, d.ex->max_count), first),
          lower(d.ex->min_time, usable_knots(*d.ex, d.ex->min_count), first), ex(*d.ex), lm(*d.lm) {}

    void at(double instant, double &up, double &low) noexcept {
        upper.move_to(instant);
        lower.move_to(instant);
        up = upper.value(ex.max_value, lm.upper);
        low = lower.value(ex.min_value, lm.lower);
    }
};

}  // namespace

// The knots are the natural curves' (c_mean.cpp); the slopes of the maxima's
// (re, im) go to upper_re and upper_im, the minima's to lower_re and
// lower_im.
void solve_shaped_curves(SplineKind kind, const double *t, const emd_complex *z, int n, int k, int nbphases,
                         ShapedDirection &d) noexcept {
    const Direction direction = Direction::of(phase_angle(k, nbphases));
    extr_record *const ex = d.ex;
    local_mean_record *const lm = d.lm;
    scan_complex_extrema(t, z, direction, n, ex);
    d.ok = ex->min_count + ex->max_count >= 3 && extend_complex_extrema(t, z, direction, n, ex);
    if (!d.ok) return;
    const int maxima = usable_knots(*ex, ex->max_count), minima = usable_knots(*ex, ex->min_count);
    slopes_of(kind, ex->max_time, ex->max_re, maxima, lm->upper_re, lm->spline_sweep);
    slopes_of(kind, ex->max_time, ex->max_im, maxima, lm->upper_im, lm->spline_sweep);
    slopes_of(kind, ex->min_time, ex->min_re, minima, lm->lower_re, lm->spline_sweep);
    slopes_of(kind, ex->min_time, ex->min_im, minima, lm->lower_im, lm->spline_sweep);
}

void add_shaped_curves(const double *t, const ShapedDirection &d, ShapedSums sums, int begin, int end) noexcept {
    if (begin >= end) return;
    CurveKnots knots(d, t[begin]);
    for (int j = begin; j < end; ++j) {
        double ur, ui, lr, li;
        knots.at(t[j], ur, ui, lr, li);
        emd_complex &m = sums.mean[j];
        m.re = (sums.first ? 0.0 : m.re) + sums.over(ur + lr);
        m.im = (sums.first ? 0.0 : m.im) + sums.over(ui + li);
        if (sums.amp != nullptr) {
            const double dre = ur - lr, dim = ui - li;
            sums.amp[j] = (sums.first ? 0.0 : sums.amp[j]) + sums.over(std::sqrt(dre * dre + dim * dim));
        }
    }
}

// The knots are the natural envelopes' (c2_mean.cpp), the projection held
// in spline_d2 for the mirror extension; the maxima's slopes go to upper,
// the minima's to lower.
void solve_shaped_projection(SplineKind kind, const double *t, const emd_complex *z, int n, int k, int nbphases,
                             ShapedDirection &d) noexcept {
    const double phi = phase_angle(k, nbphases);
    extr_record *const ex = d.ex;
    local_mean_record *const lm = d.lm;
    project_with_extrema(t, z, Direction::of(phi), n, lm->spline_d2, ex);
    d.ok = !too_few_extrema(*ex);
    if (!d.ok) return;
    boundary_conditions(t, lm->spline_d2, n, ex);
    d.c = portable_cos(-phi);
    d.s = portable_sin(-phi);
    slopes_of(kind, ex->max_time, ex->max_value, usable_knots(*ex, ex->max_count), lm->upper, lm->spline_sweep);
    slopes_of(kind, ex->min_time, ex->min_value, usable_knots(*ex, ex->min_count), lm->lower, lm->spline_sweep);
}

void add_shaped_projection(const double *t, const ShapedDirection &d, ShapedSums sums, int begin,
                           int end) noexcept {
    if (begin >= end) return;
    ProjectionKnots knots(d, t[begin]);
    for (int j = begin; j < end; ++j) {
        double up, low;
        knots.at(t[j], up, low);
        const double m = up + low;
        emd_complex &sum = sums.mean[j];
        sum.re = (sums.first ? 0.0 : sum.re) + sums.over(m * d.c);
        sum.im = (sums.first ? 0.0 : sum.im) + sums.over(m * d.s);
        if (sums.amp != nullptr) sums.amp[j] = (sums.first ? 0.0 : sums.amp[j]) + sums.over(up - low);
    }
}

void shaped_curve_envelopes(const double *t, int n, const ShapedDirection &d, double *upper_re, double *upper_im,
                            double *lower_re, double *lower_im) noexcept {
    if (n < 1) return;
    CurveKnots knots(d, t[0]);
    for (int j = 0; j < n; ++j) knots.at(t[j], upper_re[j], upper_im[j], lower_re[j], lower_im[j]);
}

void shaped_projection_envelopes(const double *t, int n, const ShapedDirection &d, double *upper,
                                 double *lower) noexcept {
    if (n < 1) return;
    ProjectionKnots knots(d, t[0]);
    for (int j = 0; j < n; ++j) knots.at(t[j], upper[j], lower[j]);
}

}  // namespace emd::detail
