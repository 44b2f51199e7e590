// The complex means with a spline other than the natural one, as
// single-threaded kernels over one direction or one range of samples (the
// schedule is parallel/shaped_complex_means'). A direction's envelope
// curve is the shaped spline of each coordinate through the same knots:
// the real and imaginary parts of the complex samples at the extrema of
// its projection (curves), or the projection itself (projections); the
// knots are the ones the natural mean takes, mirrored past the ends alike.
//   solve: the extrema, their extension and what every curve keeps at its
//     knots (slopes; not-a-knot: second derivatives) into the direction's
//     envelope arrays; ok when it had extrema enough;
//   add: the direction's sums over samples begin .. end - 1, with the
//     operations of the exported means (c_mean_and_amplitude,
//     c2_mean_and_amplitude) on the curves' values.
// Each writes only its own direction's records, or only its own samples of
// the sums.
#ifndef EMD_CORE_COMPLEX_SHAPED_KERNELS_H
#define EMD_CORE_COMPLEX_SHAPED_KERNELS_H

#include "core/complex/envelope_walk.h"
#include "core/spline/shaped.h"
#include "emd_core.h"

namespace emd::detail {

struct ShapedDirection {
    extr_record *ex;
    local_mean_record *lm;
    double c, s;  // the projections' turn back into the plane
    bool ok;
    SplineKind kind = SplineKind::natural;  // set by solve
};

// The sums of one direction: mean = (first ? 0 : mean) + its share, and
// the same for amp unless it is null; each share is divided by `divisor`
// (a multiplication when that gives the same bits).
struct ShapedSums {
    emd_complex *mean;
    double *amp;
    Divisor divisor;
    bool first;
};

void solve_shaped_curves(SplineKind kind, const double *t, const emd_complex *z, int n, int k, int nbphases,
                         ShapedDirection &d) noexcept;
void add_shaped_curves(const double *t, int n, const ShapedDirection &d, ShapedSums sums, int begin,
                       int end) noexcept;

void solve_shaped_projection(SplineKind kind, const double *t, const emd_complex *z, int n, int k, int nbphases,
                             ShapedDirection &d) noexcept;
void add_shaped_projection(const double *t, int n, const ShapedDirection &d, ShapedSums sums, int begin,
                           int end) noexcept;

// The whole envelopes of a solved direction into the arrays given (curves:
// upper_re, upper_im, lower_re, lower_im; projections: upper, lower), n
// samples each: what `add` sums, for those who look at the curves.
void shaped_curve_envelopes(const double *t, int n, const ShapedDirection &d, double *upper_re, double *upper_im,
                            double *lower_re, double *lower_im) noexcept;
void shaped_projection_envelopes(const double *t, int n, const ShapedDirection &d, double *upper,
                                 double *lower) noexcept;

}  // namespace emd::detail

#endif  // EMD_CORE_COMPLEX_SHAPED_KERNELS_H
