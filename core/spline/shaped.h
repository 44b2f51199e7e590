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
// pchip and akima work one knot list at a time, on whichever thread calls
// them (the real kind's calling thread, the complex kinds' workers).
// Not-a-knot is a C2 cubic spline like the natural one: its second
// derivatives come from the same tridiagonal sweep with other end rows
// (core/spline/solve.h), and the sifting passes run it on the natural
// spline's vectorised, block-parallel kernels; here it is walked as
// `interpolation` walks the natural spline, the same bits.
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
// cubics of the outer intervals. slopes and scratch hold nk doubles each
// (not-a-knot: its second derivatives and sweep). One knot gives the
// constant y[0], none NaN; not-a-knot through three knots is their parabola. kind is not natural (see
// `envelope` in core/real/sifting.h).
void shaped_envelope(SplineKind kind, const double *x, const double *y, int nk, const double *t, int n, double *out,
                     double *slopes, double *scratch) noexcept;

// The pieces of shaped_envelope, for callers that evaluate a curve a range
// of instants at a time (nk >= 2): what the kind keeps at the knots into
// `at_knots` (pchip, akima: the slopes of the Hermite form; not-a-knot: the
// second derivatives, walked as the natural spline's), and for pchip and
// akima the interval of an instant. Evaluated with the operations of
// shaped_envelope they give its values bit for bit.
void shaped_knot_terms(SplineKind kind, const double *x, const double *y, int nk, double *at_knots,
                       double *scratch) noexcept;

// The interval k (knots k and k + 1) of an instant for the Hermite form:
// the first with instant <= x[k + 1], the outer one past the last knot.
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

}  // namespace emd::detail

#endif  // EMD_CORE_SPLINE_SHAPED_H
