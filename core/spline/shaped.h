// Envelopes other than the natural cubic spline: piecewise cubic Hermite
// curves through the knots, each kind choosing the slope at every knot.
//   not-a-knot: the C2 cubic spline whose third derivative is continuous
//     across the second and the last but one knots (the first two and the
//     last two intervals are one cubic each), which bends the ends less than
//     the natural spline's zero curvature;
//   pchip: Fritsch-Carlson slopes, monotone on every interval, so the curve
//     never leaves the range of the knots it joins;
//   akima: each slope a blend of the neighbouring secants weighted by how
//     much the secants beyond them turn, little swayed by one outlier.
// They work one knot list at a time, on whichever thread calls them (the
// real kind's calling thread, the complex kinds' workers); the natural
// spline keeps its own vectorised kernels.
#ifndef EMD_CORE_SPLINE_SHAPED_H
#define EMD_CORE_SPLINE_SHAPED_H

namespace emd::detail {

enum class SplineKind { natural = 0, not_a_knot = 1, pchip = 2, akima = 3 };

// The kind of a name ("natural", "not-a-knot", "pchip", "akima"); false for any other.
bool spline_kind_from_name(const char *name, SplineKind &kind) noexcept;
// The name of a kind.
const char *spline_kind_name(SplineKind kind) noexcept;

// out[i] = the curve of `kind` through (x[k], y[k]), k < nk (x increasing),
// at t[i], i < n (t not decreasing), extended past the outer knots by the
// cubics of the outer intervals. slopes and scratch hold nk doubles each.
// One knot gives the constant y[0], none NaN. kind is not natural (see
// `envelope` in core/real/sifting.h).
void shaped_envelope(SplineKind kind, const double *x, const double *y, int nk, const double *t, int n, double *out,
                     double *slopes, double *scratch) noexcept;

// The pieces of shaped_envelope, for callers that evaluate a curve a range
// of instants at a time: the slopes at the knots (nk >= 2), the interval
// an instant falls in, and the curve's value there. Together they give
// shaped_envelope's values bit for bit.
void shaped_slopes(SplineKind kind, const double *x, const double *y, int nk, double *slopes,
                   double *scratch) noexcept;

// The interval k (knots k and k + 1) of an instant: the first with
// instant <= x[k + 1], the outer one past the last knot (nk >= 2).
inline int shaped_interval(const double *x, int nk, double instant) noexcept {
    int lo = 0, hi = nk - 2;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (instant > x[mid + 1])
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The Hermite basis of an instant on interval k, shared by every curve
// through the same knot instants.
struct HermiteBasis {
    double h, h00, h01, h10, h11;

    static HermiteBasis at(const double *x, int k, double instant) noexcept {
        const double h = x[k + 1] - x[k];
        const double s = (instant - x[k]) / h, u = 1.0 - s;
        return HermiteBasis{h, u * u * (1.0 + 2.0 * s), s * s * (3.0 - 2.0 * s), s * u * u, -s * s * u};
    }
    double value(const double *y, const double *slopes, int k) const noexcept {
        return h00 * y[k] + h01 * y[k + 1] + h * (h10 * slopes[k] + h11 * slopes[k + 1]);
    }
};

}  // namespace emd::detail

#endif  // EMD_CORE_SPLINE_SHAPED_H
