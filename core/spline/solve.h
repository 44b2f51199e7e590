// Second derivatives of natural cubic splines through (x[k], y[k]), k < nk:
// one forward sweep and one back substitution of the tridiagonal system,
// for one list of knots, two lists side by side, or two value lists on the
// same knots. Every form does, for each spline, the operations of the
// single solve on the same values, so each gives the single solve's bits.
#ifndef EMD_CORE_SPLINE_SOLVE_H
#define EMD_CORE_SPLINE_SOLVE_H

namespace emd::detail {

// One knot i (1 <= i <= nk - 2) of the forward sweep: m[i] and u[i] from
// their predecessors. left_slope holds the slope of interval i - 1 on entry
// and that of interval i on exit, so each slope is computed once.
inline void spline_sweep_knot(const double *x, const double *y, double *m, double *u, double &left_slope,
                              int i) noexcept {
    const double span = x[i + 1] - x[i - 1];
    const double sigma = (x[i] - x[i - 1]) / span;
    const double p = sigma * m[i - 1] + 2.0;
    m[i] = (sigma - 1.0) / p;
    const double right_slope = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
    const double delta = right_slope - left_slope;
    u[i] = (6.0 * delta / span - sigma * u[i - 1]) / p;
    left_slope = right_slope;
}

// On entry: nk >= 2 knots; d2 and sweep hold nk doubles.
// On exit: d2[0..nk-1] holds M (M[0] = M[nk-1] = 0), sweep[0..nk-2] the
// forward-elimination terms U (U[0] = 0).
void spline_second_derivatives(const double *x, const double *y, int nk, double *d2, double *sweep) noexcept;

// Two splines at once (a: knots xa, ya, na >= 2 into ma with scratch ua;
// b likewise), the two sweeps in the two lanes of one register while both
// have knots: each step waits a division for the one before, two
// independent sweeps keep the divider busy.
void spline_second_derivatives_pair(const double *xa, const double *ya, int na, double *ma, double *ua,
                                    const double *xb, const double *yb, int nb, double *mb, double *ub) noexcept;

// The same solve in steps over ranges of knots: the terms of each knot
// that do not depend on the sweep (sigma into d2[i], the right-hand side
// 6 * delta / span into sweep[i]) for knots lo <= i < hi (1 <= lo, hi <=
// nk - 1), which ranges may form in any order and side by side; then, in
// place over them, the sweep a range of knots at a time (lo .. hi - 1 after
// the ranges before it, from knot 1, after d2[0] = sweep[0] = 0, carrying
// the last M and U from range to range), whose chain of dependent
// divisions is then all that runs in sequence; then the back
// substitution: d2[nk - 1] = 0 and d2[k] for k = nk - 2 down to 0, with
// done(k) called whenever d2[k ..] are final, at least every kBackStep
// knots and at 0.
void spline_sweep_terms(const double *x, const double *y, int lo, int hi, double *d2, double *sweep) noexcept;
struct SweepCarry {
    double m = 0.0;
    double u = 0.0;
};
void spline_sweep_forward_range(double *d2, double *sweep, int lo, int hi, SweepCarry &carry) noexcept;
constexpr int kBackStep = 1024;
template <class Done>
void spline_back_substitution(int nk, double *d2, const double *sweep, Done &&done) noexcept {
    d2[nk - 1] = 0.0;
    double above = 0.0;  // d2[k + 1], carried in a register
    for (int k = nk - 2; k >= 0; --k) {
        d2[k] = above = above * d2[k] + sweep[k];
        if (k % kBackStep == 0) done(k);
    }
}

// The not-a-knot spline in the same form: the C2 cubic spline whose third
// derivative is continuous across knots 1 and nk - 2, in second derivatives
// M, evaluated as the natural spline is. The conditions eliminate M[0] and
// M[nk - 1]: with q = h0 / h1 and p = h[nk-2] / h[nk-3] (h[k] = x[k + 1] -
// x[k]), M[0] = M[1] + q (M[1] - M[2]) and M[nk-1] = M[nk-2] + p (M[nk-2] -
// M[nk-3]), which leaves the natural system's rows 2 .. nk - 3 as they are,
// row 1 as (2 + q) M[1] + (1 - q) M[2] = r[1] and row nk - 2 as (1 - p)
// M[nk-3] + (2 + p) M[nk-2] = r[nk-2], a tridiagonal system of the same
// sweep, its right-hand sides the natural ones. Every form below does each
// row's operations as the single solve does, so each gives its bits.
enum class SplineEnds : unsigned char { natural, not_a_knot };

// Row 1 of the not-a-knot sweep (needs nk >= 4), its right-hand side rhs;
// into m[1] and u[1].
inline void not_a_knot_first_row(const double *x, double rhs, double *m, double *u) noexcept {
    const double q = (x[1] - x[0]) / (x[2] - x[1]);
    const double p = q + 2.0;
    m[1] = (q - 1.0) / p;
    u[1] = rhs / p;
}
// Row nk - 2 (needs nk >= 4), after rows up to nk - 3 are in m and u: its
// M is u[nk - 2] (m[nk - 2] = 0, no term above it).
inline void not_a_knot_last_row(const double *x, int nk, double rhs, double *m, double *u) noexcept {
    const int i = nk - 2;
    const double p = (x[i + 1] - x[i]) / (x[i] - x[i - 1]);
    const double below = 1.0 - p;
    const double pivot = below * m[i - 1] + (p + 2.0);
    m[i] = 0.0;
    u[i] = (rhs - below * u[i - 1]) / pivot;
}
// The eliminated ends, once M[1 ..] and M[.. nk - 2] are final.
inline double not_a_knot_first_end(const double *x, const double *d2) noexcept {
    const double q = (x[1] - x[0]) / (x[2] - x[1]);
    return d2[1] + q * (d2[1] - d2[2]);
}
inline double not_a_knot_last_end(const double *x, int nk, const double *d2) noexcept {
    const int i = nk - 2;
    const double p = (x[i + 1] - x[i]) / (x[i] - x[i - 1]);
    return d2[i] + p * (d2[i] - d2[i - 1]);
}

// The single solve: nk >= 2 knots (two give a line, M = 0; three their
// parabola, M constant), d2 and sweep as for the natural one.
void spline_second_derivatives_not_a_knot(const double *x, const double *y, int nk, double *d2,
                                          double *sweep) noexcept;
// Two lists side by side, as spline_second_derivatives_pair.
void spline_second_derivatives_pair_not_a_knot(const double *xa, const double *ya, int na, double *ma, double *ua,
                                               const double *xb, const double *yb, int nb, double *mb,
                                               double *ub) noexcept;
// In steps (nk >= 4), after spline_sweep_terms over knots 1 .. nk - 2: the
// sweep over ranges lo .. hi - 1 from knot 1 (carry as for the natural
// sweep; row 1 and row nk - 2 take their own forms), then the back
// substitution, done(k) as for the natural one; M[nk - 1] is final before
// the first done, M[0] before done(0).
void spline_sweep_forward_range_not_a_knot(const double *x, int nk, double *d2, double *sweep, int lo, int hi,
                                           SweepCarry &carry) noexcept;
template <class Done>
void spline_back_substitution_not_a_knot(const double *x, int nk, double *d2, const double *sweep,
                                         Done &&done) noexcept {
    double above = d2[nk - 2] = sweep[nk - 2];
    d2[nk - 3] = above = above * d2[nk - 3] + sweep[nk - 3];
    d2[nk - 1] = not_a_knot_last_end(x, nk, d2);
    if ((nk - 2) % kBackStep == 0) done(nk - 2);
    if ((nk - 3) % kBackStep == 0 && nk - 3 != 0) done(nk - 3);
    for (int k = nk - 4; k >= 1; --k) {
        d2[k] = above = above * d2[k] + sweep[k];
        if (k % kBackStep == 0) done(k);
    }
    d2[0] = not_a_knot_first_end(x, d2);
    done(0);
}

// Two value lists re and im on the same nk >= 2 knots x: the terms of the
// knots alone (sigma, p, the M of the sweep) are formed once for both, and
// the two right-hand sides share each division. d2_re and d2_im get the
// same M; sweep_re and sweep_im the U of each.
void spline_second_derivatives_shared(const double *x, const double *re, const double *im, int nk, double *d2_re,
                                      double *d2_im, double *sweep_re, double *sweep_im) noexcept;

}  // namespace emd::detail

#endif  // EMD_CORE_SPLINE_SOLVE_H
