// Envelopes as natural cubic splines through the extended extrema.
#include <limits>

#include "core/real/sifting.h"
#include "core/real/spline.h"
#include "emd_c.h"

namespace emd::detail {

namespace {

// The forward sweep of one spline, one knot at a time, so that two splines
// can be swept together with the very same arithmetic.
struct Sweep {
    const double *x, *y;
    double *m, *u;
    double left_slope;  // slope of the interval before the current knot

    void start() noexcept {
        m[0] = 0.0;
        u[0] = 0.0;
        left_slope = (y[1] - y[0]) / (x[1] - x[0]);
    }

    // Knot i, 1 <= i <= nk - 2. The slope of interval i is the right slope
    // at knot i and the left slope at knot i + 1: computed once, the same
    // value both times.
    void knot(int i) noexcept { spline_sweep_knot(x, y, m, u, left_slope, i); }

    void back(int k) noexcept { m[k] = m[k + 1] * m[k] + u[k]; }
};

}  // namespace

void spline_second_derivatives(const double *x, const double *y, int nk, double *d2,
                               double *sweep) noexcept {
    Sweep s{x, y, d2, sweep, 0.0};
    s.start();
    for (int i = 1; i < nk - 1; ++i) s.knot(i);
    d2[nk - 1] = 0.0;
    for (int k = nk - 2; k >= 0; --k) s.back(k);
}

void spline_second_derivatives_pair(const double *xa, const double *ya, int na, double *ma, double *ua,
                                    const double *xb, const double *yb, int nb, double *mb,
                                    double *ub) noexcept {
    // Each step of a sweep waits for the one before (a division deep); two
    // independent sweeps side by side keep the divider busy.
    Sweep a{xa, ya, ma, ua, 0.0};
    Sweep b{xb, yb, mb, ub, 0.0};
    a.start();
    b.start();
    const int both = (na < nb ? na : nb) - 1;
    int i = 1;
    for (; i < both; ++i) {
        a.knot(i);
        b.knot(i);
    }
    for (int j = i; j < na - 1; ++j) a.knot(j);
    for (int j = i; j < nb - 1; ++j) b.knot(j);
    ma[na - 1] = 0.0;
    mb[nb - 1] = 0.0;
    int ka = na - 2, kb = nb - 2;
    for (; ka > kb; --ka) a.back(ka);
    for (; kb > ka; --kb) b.back(kb);
    for (; ka >= 0; --ka, --kb) {
        a.back(ka);
        b.back(kb);
    }
}

void spline_evaluate(double *out, const double *x, const double *y, const double *m, int nk,
                     const double *t, int n) noexcept {
    for_each_stretch(x, y, m, nk, t, n, [out, t](int begin, int end, const SplineInterval &c) {
        evaluate_stretch(out, t, begin, end, c);
    });
}

void envelope(double *out, const double *x, const double *y, int nk, const double *t, int n, double *d2,
              double *sweep) noexcept {
    if (nk <= 0) {
        for (int i = 0; i < n; ++i) out[i] = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    interpolation(out, x, y, nk, t, n, d2, sweep);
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
