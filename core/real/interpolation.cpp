// Envelopes as natural cubic splines through the extended extrema.
#include <limits>

#include "core/real/sifting.h"
#include "core/spline/cursor.h"
#include "core/spline/solve.h"
#include "emd_core.h"

namespace emd::detail {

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
