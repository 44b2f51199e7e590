// Envelopes as natural cubic splines through the extended extrema.
#include "core/real/spline.h"
#include "emd_c.h"

namespace emd::detail {

void spline_second_derivatives(const double *x, const double *y, int nk, double *d2,
                               double *sweep) noexcept {
    double *const m = d2;
    double *const u = sweep;
    m[0] = 0.0;
    u[0] = 0.0;
    // The slope of interval i is the right slope at knot i and the left slope
    // at knot i + 1: computed once, the same value both times.
    double left_slope = (y[1] - y[0]) / (x[1] - x[0]);
    for (int i = 1; i < nk - 1; ++i) {
        const double span = x[i + 1] - x[i - 1];
        const double sigma = (x[i] - x[i - 1]) / span;
        const double p = sigma * m[i - 1] + 2.0;
        m[i] = (sigma - 1.0) / p;
        const double right_slope = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
        const double delta = right_slope - left_slope;
        u[i] = (6.0 * delta / span - sigma * u[i - 1]) / p;
        left_slope = right_slope;
    }
    m[nk - 1] = 0.0;
    for (int k = nk - 2; k >= 0; --k) m[k] = m[k + 1] * m[k] + u[k];
}

void spline_evaluate(double *out, const double *x, const double *y, const double *m, int nk,
                     const double *t, int n) noexcept {
    SplineCursor spline(x, y, m, nk);
    int i = 0;
    while (i < n) {
        spline.seek(t[i]);
        const double bound = spline.bound();
        if (!(t[i] < bound)) {
            // On or past the last knot.
            out[i] = spline.value_checked(t[i]);
            ++i;
            continue;
        }
        for (; i < n && t[i] < bound; ++i) out[i] = spline.value(t[i]);
    }
}

}  // namespace emd::detail

extern "C" {

// out: OUT, n values; x, y: the nk knots; t: n instants, not decreasing;
// d2: OUT, nk second derivatives; sweep: OUT, nk - 1 elimination terms.
// Fewer than two knots: one knot gives the constant y[0], none leaves out
// alone.
EMD_API void interpolation(double *out, const double *x, const double *y, int nk, const double *t,
                           int n, double *d2, double *sweep) noexcept {
    if (nk < 2) {
        if (nk == 1) {
            d2[0] = 0.0;
            for (int i = 0; i < n; ++i) out[i] = y[0];
        }
        return;
    }
    emd::detail::spline_second_derivatives(x, y, nk, d2, sweep);
    emd::detail::spline_evaluate(out, x, y, d2, nk, t, n);
}

}  // extern "C"
