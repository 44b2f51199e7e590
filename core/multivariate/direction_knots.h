// One direction of the multivariate mean: the extrema of the candidate's
// projection on it, extended past the ends, and the natural splines of
// every channel through the candidate's samples at those extrema.
//
// The candidate is stored a sample at a time (z[i * N + c], channel c of
// sample i), so that the N values a knot or a sample needs lie side by side.
#ifndef EMD_CORE_MULTIVARIATE_DIRECTION_KNOTS_H
#define EMD_CORE_MULTIVARIATE_DIRECTION_KNOTS_H

#include <cstddef>

namespace emd::detail {

// One kind of extremum of a direction: knot k at instant x[k] stands for
// sample at[k]; v[k] is the projection there while the lists are made, and
// the solve's scratch after. m[k * N + c] is the second derivative of
// channel c's spline at knot k (storage the caller hands in before the
// solve).
struct KnotList {
    double *x = nullptr;
    double *v = nullptr;
    int *at = nullptr;
    double *m = nullptr;
    int count = 0;   // knots after the extension
    int listed = 0;  // extrema of the projection, the knots from slot `first`
};

struct DirectionKnots {
    KnotList upper;  // through the maxima of the projection
    KnotList lower;  // through the minima
    int first = 0;   // the slot of the first listed extremum (the points added at each end)
    bool usable = false;
};

// Slots each list of a direction needs for n samples.
inline std::size_t knot_capacity(int n) noexcept { return static_cast<std::size_t>(n) / 2 + 8; }

// The extrema of the projection of z (n samples of N channels, on instants
// t) on the unit vector `direction`, with the flat-run rule of the real
// extrema, and their mirror extension past both ends as `boundary_conditions`
// makes it. usable is false, and no knot is to be used, when the projection
// has too few extrema for envelopes (as a real signal would).
void find_direction_knots(const double *t, const double *z, int n, int N, const double *direction,
                          DirectionKnots &knots) noexcept;

// The second derivatives of the N natural splines through (x[k], z[at[k] * N
// + c]) into list.m (count * N doubles): the tridiagonal system depends on
// the instants alone, so its elimination terms are formed once for all
// channels (into list.v) and each channel only carries its right-hand side.
void solve_channels(const double *z, int N, KnotList &list) noexcept;

// acc[i * N + c] += upper_c(t[i]) + lower_c(t[i]) for begin <= i < end, the
// envelopes of a usable direction whose lists are solved; with amplitude
// not null, amplitude[i] += |upper(t[i]) - lower(t[i])|, the Euclidean norm
// over the channels summed in channel order.
void add_envelopes(const double *t, int n, int begin, int end, const DirectionKnots &knots, const double *z, int N,
                   double *acc, double *amplitude) noexcept;

}  // namespace emd::detail

#endif  // EMD_CORE_MULTIVARIATE_DIRECTION_KNOTS_H
