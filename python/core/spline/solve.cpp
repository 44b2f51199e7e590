/*
 * Computes the second derivatives of natural cubic splines, with 0 at both end knots, by a forward
 * sweep and a back substitution. During the sweep d2 holds the factor m and sweep the term u; the
 * back substitution then overwrites d2 with the result. The same recurrence is provided for one
 * list, for two unrelated lists side by side, for two value lists over common abscissae, and in
 * two stages that work on ranges of knots. Abscissae must be strictly increasing, as their
 * differences are divisors.
 */
#include "core/spline/solve.h"

#include "core/lanes.h"

namespace emd::detail {

void spline_second_derivatives(const double *x, const double *y, int nk, double *d2, double *sweep) noexcept {
    d2[0] = 0.0;
    sweep[0] = 0.0;
    double left_slope = (y[1] - y[0]) / (x[1] - x[0]);
    for (int i = 1; i < nk - 1; ++i) spline_sweep_knot(x, y, d2, sweep, left_slope, i);
    d2[nk - 1] = 0.0;
    for (int k = nk - 2; k >= 0; --k) d2[k] = d2[k + 1] * d2[k] + sweep[k];
}

// Leaves sigma in d2 and the undivided right-hand side in sweep for spline_sweep_forward_range to
// consume. It reads only x and y, so ranges can be done in any order; lo must be at least 1 and hi
// at most the last knot's index.
void spline_sweep_terms(const double *x, const double *y, int lo, int hi, double *d2, double *sweep) noexcept {
    if (lo >= hi) return;
    double left_slope = (y[lo] - y[lo - 1]) / (x[lo] - x[lo - 1]);
    for (int i = lo; i < hi; ++i) {
        const double span = x[i + 1] - x[i - 1];
        d2[i] = (x[i] - x[i - 1]) / span;
        const double right_slope = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
        const double delta = right_slope - left_slope;
        sweep[i] = 6.0 * delta / span;
        left_slope = right_slope;
    }
}

// Each knot needs the m and u of the one before, so ranges must run in ascending order with the
// same carry.
void spline_sweep_forward_range(double *d2, double *sweep, int lo, int hi, SweepCarry &carry) noexcept {
    double m = carry.m, u = carry.u;
    for (int i = lo; i < hi; ++i) {
        const double sigma = d2[i];
        const double p = sigma * m + 2.0;
        m = (sigma - 1.0) / p;
        u = (sweep[i] - sigma * u) / p;
        d2[i] = m;
        sweep[i] = u;
    }
    carry.m = m;
    carry.u = u;
}

void spline_second_derivatives_pair(const double *xa, const double *ya, int na, double *ma, double *ua,
                                    const double *xb, const double *yb, int nb, double *mb, double *ub) noexcept {
    ma[0] = 0.0;
    ua[0] = 0.0;
    mb[0] = 0.0;
    ub[0] = 0.0;
    Lanes left = (lanes(ya[1], yb[1]) - lanes(ya[0], yb[0])) / (lanes(xa[1], xb[1]) - lanes(xa[0], xb[0]));
    Lanes m = splat(0.0);
    Lanes u = splat(0.0);
    const Lanes one = splat(1.0), two = splat(2.0), six = splat(6.0);
    // Knots 1 .. both - 1 are interior in both lists; with na = 5 and nb = 3 the paired loop does
    // knot 1 and the scalar loop knots 2 and 3 of a.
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
    // The two back substitutions side by side where both have knots: two
    // independent chains of a multiplication and an addition each.
    // Each carries its last value in a register, not through memory.
    int k = nk - 2;
    double above = 0.0;
    for (; k > both - 1; --k) md[k] = above = above * md[k] + ud[k];
    // The shorter list starts from its zero end knot, the longer one from the value its scalar
    // steps reached.
    double above_a = a_longer ? above : 0.0, above_b = a_longer ? 0.0 : above;
    for (; k >= 0; --k) {
        ma[k] = above_a = above_a * ma[k] + ua[k];
        mb[k] = above_b = above_b * mb[k] + ub[k];
    }
}

void spline_second_derivatives_shared(const double *x, const double *re, const double *im, int nk, double *d2_re,
                                      double *d2_im, double *sweep_re, double *sweep_im) noexcept {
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
        // m depends on x alone, so one value serves both parts, but each needs its own copy
        // because the back substitution overwrites it.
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

}  // namespace emd::detail
