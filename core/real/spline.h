// Natural cubic spline: the solve for the second derivatives and the
// evaluation by intervals, shared by `interpolation`, the fused envelope
// passes of the real drivers and the complex core.
//
// Evaluation works in the interval's own coordinate s = tau - x[k]. With
// h = x[k + 1] - x[k] and M the second derivatives, the cubic
//   A*y[k] + B*y[k+1] + ((A^3 - A)*M[k] + (B^3 - B)*M[k+1])*h^2/6,
// A = (x[k+1] - tau)/h, B = (tau - x[k])/h, is the polynomial
//   y[k] + s*(c1 + s*(c2 + s*c3)),
//   c1 = (y[k+1] - y[k])/h - h*(2*M[k] + M[k+1])/6, c2 = M[k]/2,
//   c3 = (M[k+1] - M[k])/(6h),
// its coefficients computed once per interval. It stays accurate however
// large the instants are (an expansion in powers of tau itself cancels
// catastrophically once tau is large against h), and at tau = x[k] it
// yields y[k] exactly.
#ifndef EMD_CORE_REAL_SPLINE_H
#define EMD_CORE_REAL_SPLINE_H

namespace emd::detail {

// Second derivatives of the natural cubic spline through (x[k], y[k]),
// k < nk, by one forward sweep and one back substitution of the tridiagonal
// system.
// On entry: nk >= 2 knots with increasing x; d2 and sweep hold nk doubles.
// On exit: d2[0..nk-1] holds M (M[0] = M[nk-1] = 0), sweep[0..nk-2] the
// forward-elimination terms U (U[0] = 0).
void spline_second_derivatives(const double *x, const double *y, int nk, double *d2,
                               double *sweep) noexcept;

// The same for two splines at once (a: knots xa, ya, na into ma with
// scratch ua; b likewise), with the same results as two separate calls.
void spline_second_derivatives_pair(const double *xa, const double *ya, int na, double *ma, double *ua,
                                    const double *xb, const double *yb, int nb, double *mb,
                                    double *ub) noexcept;

// One interval's cubic, its coefficients computed once per interval.
struct SplineInterval {
    double left = 0;   // x[k]
    double right = 0;  // x[k + 1]
    double c0 = 0, c1 = 0, c2 = 0, c3 = 0;

    void load(const double *x, const double *y, const double *m, int k) noexcept {
        left = x[k];
        right = x[k + 1];
        const double h = right - left;
        const double inv_h = 1.0 / h;
        c0 = y[k];
        c1 = (y[k + 1] - y[k]) * inv_h - h * (2.0 * m[k] + m[k + 1]) / 6.0;
        c2 = m[k] * 0.5;
        c3 = (m[k + 1] - m[k]) * inv_h / 6.0;
    }

    double value(double tau) const noexcept {
        const double s = tau - left;
        return c0 + s * (c1 + s * (c2 + s * c3));
    }
};

// Hands the instants of one spline to `use` a stretch at a time:
// use(begin, end, interval) for the instants begin..end-1, all evaluated on
// that interval, so that the caller's loop over a stretch has no test per
// instant. An instant tau belongs to the lowest interval k with
// tau < x[k + 1], but never to one above the last (nk - 2): instants before
// x[1] are extrapolated on the first interval, instants past the last knot
// on the last one, and an instant exactly on the last knot gets that knot's
// value (as a stretch of its own on a constant). Only knots 0..nk-1 are
// ever read. Needs nk >= 2; t must not decrease.
template <class Use>
void for_each_stretch(const double *x, const double *y, const double *m, int nk, const double *t, int n,
                      Use use) noexcept {
    const int last = nk - 2;
    const double last_knot = x[nk - 1];
    SplineInterval interval;
    int k = 0;
    int i = 0;
    while (i < n) {
        while (k < last && !(t[i] < x[k + 1])) ++k;
        interval.load(x, y, m, k);
        int j = i;
        if (k < last) {
            const double right = x[k + 1];
            while (j < n && t[j] < right) ++j;
        } else {
            while (j < n && t[j] < last_knot) ++j;
            if (j == i) {
                // On or past the last knot.
                if (t[i] == last_knot) {
                    SplineInterval knot;
                    knot.left = t[i];
                    knot.right = t[i];
                    knot.c0 = y[nk - 1];
                    use(i, i + 1, knot);
                } else {
                    use(i, i + 1, interval);
                }
                ++i;
                continue;
            }
        }
        use(i, j, interval);
        i = j;
    }
}

// out[i] = the spline at t[i], i < n, for nk >= 2 knots with second
// derivatives m; t must not decrease.
void spline_evaluate(double *out, const double *x, const double *y, const double *m, int nk,
                     const double *t, int n) noexcept;

// The values of one interval's cubic over a stretch of instants.
inline void evaluate_stretch(double *__restrict out, const double *__restrict t, int begin, int end,
                             const SplineInterval &c) noexcept {
    const double left = c.left, c0 = c.c0, c1 = c.c1, c2 = c.c2, c3 = c.c3;
    for (int i = begin; i < end; ++i) {
        const double s = t[i] - left;
        out[i] = c0 + s * (c1 + s * (c2 + s * c3));
    }
}

}  // namespace emd::detail

#endif  // EMD_CORE_REAL_SPLINE_H
