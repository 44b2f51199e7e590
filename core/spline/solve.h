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

// Two value lists re and im on the same nk >= 2 knots x: the terms of the
// knots alone (sigma, p, the M of the sweep) are formed once for both, and
// the two right-hand sides share each division. d2_re and d2_im get the
// same M; sweep_re and sweep_im the U of each.
void spline_second_derivatives_shared(const double *x, const double *re, const double *im, int nk, double *d2_re,
                                      double *d2_im, double *sweep_re, double *sweep_im) noexcept;

}  // namespace emd::detail

#endif  // EMD_CORE_SPLINE_SOLVE_H
