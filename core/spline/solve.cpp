/*
 * Solves for a cubic spline's second derivatives M at its knots, with either zero curvature or the
 * not-a-knot condition at the ends. A forward sweep reduces each interior row to M[i] = m[i] * M[i
 * + 1] + u[i], with m kept in the second-derivative array and u in the sweep array. Back
 * substitution then runs from the top knot down and overwrites each m with its M, so the two steps
 * share storage and cannot be reordered. Two lists, or two coordinates on shared knots, can go
 * side by side in the lanes. The forward sweep can also be split into row terms and a carried
 * recurrence.
 */
#include "core/spline/solve.h"

#include "core/lanes.h"

namespace emd::detail {
namespace {

// Row i of the forward sweep of two lists side by side (a lane each), as
// spline_sweep_knot forms one list's row.
inline void sweep_pair_row(const double *xa, const double *ya, double *ma, double *ua, const double *xb,
                           const double *yb, double *mb, double *ub, int i, Lanes &m, Lanes &u,
                           Lanes &left) noexcept {
    const Lanes one = splat(1.0), two = splat(2.0), six = splat(6.0);
    const Lanes x0 = lanes(xa[i - 1], xb[i - 1]);
    const Lanes x1 = lanes(xa[i], xb[i]);
    const Lanes x2 = lanes(xa[i + 1], xb[i + 1]);
    const Lanes span = x2 - x0;
    const Lanes sigma = (x1 - x0) / span;
    // The row is sigma * M[i - 1] + 2 * M[i] + (1 - sigma) * M[i + 1] = 6 * (right - left) / span.
    // With increasing knots sigma lies between 0 and 1 and the m coming in is above -1, so p stays
    // above 1 and needs no pivoting. p must be formed before m is replaced, as it takes the
    // previous row's m.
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

}  // namespace

void spline_second_derivatives(const double *x, const double *y, int nk, double *d2, double *sweep) noexcept {
    d2[0] = 0.0;
    sweep[0] = 0.0;
    double left_slope = (y[1] - y[0]) / (x[1] - x[0]);
    for (int i = 1; i < nk - 1; ++i) spline_sweep_knot(x, y, d2, sweep, left_slope, i);
    d2[nk - 1] = 0.0;
    // On the right d2[k + 1] is already solved while d2[k] is still the row's m, hence the
    // downward order. Row 0 has m = u = 0, which keeps the first end at zero.
    for (int k = nk - 2; k >= 0; --k) d2[k] = d2[k + 1] * d2[k] + sweep[k];
}

// Leaves sigma in d2 and the right-hand side in sweep for rows lo .. hi - 1. It reads only x and y
// and writes only its own rows, so ranges can be formed in any order. Needs lo >= 1 and hi <= nk -
// 1, since each row reads both neighbours.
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

// Turns the terms of spline_sweep_terms into m and u in place, so a row may be passed over only
// once. Ranges must follow one another upwards with the same carry, which holds m and u of row lo
// - 1; zeros there start row 1 of the natural spline.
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
    // Rows 1 .. both - 1 exist in both lists. With na = 6 and nb = 4, rows 1 and 2 go paired and
    // rows 3 and 4 of list a alone; going back, a does knots 4 and 3 alone, then both do 2, 1, 0.
    // Equal lengths take list b as the longer one and leave it no rows alone.
    const int both = (na < nb ? na : nb) - 1;
    int i = 1;
    for (; i < both; ++i) {
        sweep_pair_row(xa, ya, ma, ua, xb, yb, mb, ub, i, m, u, left);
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
    // The shorter list joins at its last interior knot, where the value above is its zero end.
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
        // m depends on the knots alone, so one chain serves both coordinates and only the
        // right-hand sides need lanes.
        const double p = sigma * d2_re[i - 1] + 2.0;
        const double m = (sigma - 1.0) / p;
        d2_re[i] = m;
        // Each coordinate needs its own copy of m, because the back substitution overwrites it
        // with that coordinate's M.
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

namespace emd::detail {
namespace {

// The one curve through two or three knots: a line (M = 0) or the parabola
// (M constant).
void few_knots_second_derivatives(const double *x, const double *y, int nk, double *d2) noexcept {
    if (nk == 2) {
        d2[0] = d2[1] = 0.0;
        return;
    }
    const double s0 = (y[1] - y[0]) / (x[1] - x[0]), s1 = (y[2] - y[1]) / (x[2] - x[1]);
    // Example: knots 0, 1, 2 with values 0, 1, 4 have slopes 1 and 3, so M = 2 * 2 / 2 = 2
    // throughout, as for the square of x.
    d2[0] = d2[1] = d2[2] = 2.0 * (s1 - s0) / (x[2] - x[0]);
}

// Row nk - 2 of the not-a-knot sweep from the knots, left_slope the slope
// of interval nk - 3.
inline void not_a_knot_last_knot(const double *x, const double *y, int nk, double *m, double *u,
                                 double left_slope) noexcept {
    const int i = nk - 2;
    const double span = x[i + 1] - x[i - 1];
    const double right_slope = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
    const double delta = right_slope - left_slope;
    not_a_knot_last_row(x, nk, 6.0 * delta / span, m, u);
}

}  // namespace

void spline_second_derivatives_not_a_knot(const double *x, const double *y, int nk, double *d2,
                                          double *sweep) noexcept {
    // Below four knots the first and last rows would not be two separate rows, so the curve is
    // formed directly.
    if (nk < 4) {
        few_knots_second_derivatives(x, y, nk, d2);
        return;
    }
    const double s0 = (y[1] - y[0]) / (x[1] - x[0]);
    double left_slope = (y[2] - y[1]) / (x[2] - x[1]);
    not_a_knot_first_row(x, 6.0 * (left_slope - s0) / (x[2] - x[0]), d2, sweep);
    for (int i = 2; i < nk - 2; ++i) spline_sweep_knot(x, y, d2, sweep, left_slope, i);
    not_a_knot_last_knot(x, y, nk, d2, sweep, left_slope);
    spline_back_substitution_not_a_knot(x, nk, d2, sweep, [](int) {});
}

// Takes the terms left by spline_sweep_terms, and ranges in ascending order as the natural sweep
// does, but rows 1 and nk - 2 get their own end forms. With nk = 10, ranges 1 .. 5 and 5 .. 9
// (upper bounds excluded) do row 1 then 2 to 4, and 5 to 7 then row 8.
void spline_sweep_forward_range_not_a_knot(const double *x, int nk, double *d2, double *sweep, int lo, int hi,
                                           SweepCarry &carry) noexcept {
    if (lo >= hi) return;
    if (lo == 1) {
        not_a_knot_first_row(x, sweep[1], d2, sweep);
        carry.m = d2[1];
        carry.u = sweep[1];
        lo = 2;
    }
    const int last = nk - 2;
    spline_sweep_forward_range(d2, sweep, lo, hi < last ? hi : last, carry);
    if (hi > last && lo <= last) {
        not_a_knot_last_row(x, nk, sweep[last], d2, sweep);
        carry.m = d2[last];
        carry.u = sweep[last];
    }
}

void spline_second_derivatives_pair_not_a_knot(const double *xa, const double *ya, int na, double *ma, double *ua,
                                               const double *xb, const double *yb, int nb, double *mb,
                                               double *ub) noexcept {
    if (na < 4 || nb < 4) {
        spline_second_derivatives_not_a_knot(xa, ya, na, ma, ua);
        spline_second_derivatives_not_a_knot(xb, yb, nb, mb, ub);
        return;
    }
    const Lanes one = splat(1.0), two = splat(2.0), six = splat(6.0);
    // Row 1 of both, as not_a_knot_first_row forms it.
    const Lanes s0 = (lanes(ya[1], yb[1]) - lanes(ya[0], yb[0])) / (lanes(xa[1], xb[1]) - lanes(xa[0], xb[0]));
    Lanes left = (lanes(ya[2], yb[2]) - lanes(ya[1], yb[1])) / (lanes(xa[2], xb[2]) - lanes(xa[1], xb[1]));
    Lanes m, u;
    {
        const Lanes x0 = lanes(xa[0], xb[0]), x1 = lanes(xa[1], xb[1]), x2 = lanes(xa[2], xb[2]);
        const Lanes rhs = six * (left - s0) / (x2 - x0);
        // The end condition gives M[0] = (1 + q) * M[1] - q * M[2], q being the ratio of the first
        // two interval lengths. Put into row 1 it leaves (q + 2) * M[1] + (1 - q) * M[2] = rhs.
        // For lengths 2 and 1, q = 2, p = 4 and m = 0.25.
        const Lanes q = (x1 - x0) / (x2 - x1);
        const Lanes p = q + two;
        m = (q - one) / p;
        u = rhs / p;
        ma[1] = low(m);
        mb[1] = high(m);
        ua[1] = low(u);
        ub[1] = high(u);
    }
    // Rows 2 .. up to the shorter list's last row, as spline_sweep_knot forms them.
    const int shorter = na < nb ? na : nb;
    int i = 2;
    for (; i < shorter - 2; ++i) {
        sweep_pair_row(xa, ya, ma, ua, xb, yb, mb, ub, i, m, u, left);
    }
    // Each list on alone to its last row.
    double left_a = low(left), left_b = high(left);
    // For the shorter list i is already at its last row, so its loop does nothing and its slope
    // stays that of interval n - 3, which the last row needs.
    for (int k = i; k < na - 2; ++k) spline_sweep_knot(xa, ya, ma, ua, left_a, k);
    for (int k = i; k < nb - 2; ++k) spline_sweep_knot(xb, yb, mb, ub, left_b, k);
    not_a_knot_last_knot(xa, ya, na, ma, ua, left_a);
    not_a_knot_last_knot(xb, yb, nb, mb, ub, left_b);
    // The back substitutions: the longer list alone down to the shorter
    // one's rows, then both side by side (two independent chains).
    const bool a_longer = na > nb;
    double *const ml = a_longer ? ma : mb;
    const double *const ul = a_longer ? ua : ub;
    const int nl = a_longer ? na : nb;
    // The last row has the end value eliminated, so its u is already M at that knot and starts the
    // chain.
    double above_l = ml[nl - 2] = ul[nl - 2];
    int k = nl - 3;
    for (; k > shorter - 3; --k) ml[k] = above_l = above_l * ml[k] + ul[k];
    double *const ms = a_longer ? mb : ma;
    const double *const us = a_longer ? ub : ua;
    double above_s = ms[shorter - 2] = us[shorter - 2];
    for (; k >= 1; --k) {
        ml[k] = above_l = above_l * ml[k] + ul[k];
        ms[k] = above_s = above_s * ms[k] + us[k];
    }
    // The end values follow from solved neighbours, so they come after the back substitution,
    // which stops at knot 1.
    ma[0] = not_a_knot_first_end(xa, ma);
    ma[na - 1] = not_a_knot_last_end(xa, na, ma);
    mb[0] = not_a_knot_first_end(xb, mb);
    mb[nb - 1] = not_a_knot_last_end(xb, nb, mb);
}

}  // namespace emd::detail
