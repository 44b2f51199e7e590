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
// the sweep's (sigma - 1) / p after. f[kFactors * k ..] holds the terms of
// knot k the solve and the evaluation share over the channels (see
// factor_knots), m[k * N + c] the second derivative of channel c's spline at
// knot k (f and m: storage the caller hands in before the factoring). The
// caller also hands in x, v and at, `capacity` slots each.
struct KnotList {
    double *x = nullptr;
    double *v = nullptr;
    int *at = nullptr;
    double *f = nullptr;
    double *m = nullptr;
    int capacity = 0;
    int count = 0;   // knots after the extension
    int listed = 0;  // extrema of the projection, the knots from slot `first`
};

struct DirectionKnots {
    KnotList upper;  // through the maxima of the projection
    KnotList lower;  // through the minima
    int first = 0;   // the slot of the first listed extremum (the points added at each end)
    bool usable = false;
    bool overflow = false;  // more extrema than the lists hold: listed counts them, no knot is kept
};

// Slots a list needs beyond its extrema, for the points added at the ends.
constexpr int kListMargin = 8;

// Slots a list of a direction needs at most for n samples.
inline std::size_t knot_capacity(int n) noexcept { return static_cast<std::size_t>(n) / 2 + kListMargin; }

// The most directions find_direction_knots works at once.
constexpr int kDirectionsAtOnce = 4;

// For each of `count` (at most kDirectionsAtOnce) unit vectors
// directions[g]: the extrema of the projection of z (n samples of N
// channels, on instants t) on it, with the flat-run rule of the real
// extrema, and their mirror extension past both ends as
// `boundary_conditions` makes it, into knots[g]. The projections are formed
// together, a short run of samples at a time, so z is read once for all.
// usable is false, and no knot is to be used, when the projection has too
// few extrema for envelopes (as a real signal would) or, with overflow set,
// more than a list's capacity (listed then counts them).
void find_direction_knots(const double *t, const double *z, int n, int N, const double *const *directions,
                          int count, DirectionKnots *const *knots) noexcept;

// Doubles of f per knot.
constexpr int kFactors = 5;

// The terms of a usable list's tridiagonal system and of its intervals
// that depend on its instants alone, shared by every channel (into v and
// f): formed once, not once per channel or per sample.
void factor_knots(KnotList &list) noexcept;

// The second derivatives of the natural splines of channels c0 <= c < c1
// through (x[k], z[at[k] * N + c]) into list.m (count * N doubles), list
// factored: each channel only carries its right-hand side.
void solve_channels(const double *z, int N, int c0, int c1, KnotList &list) noexcept;

// acc[i * N + c] += upper_c(t[i]) + lower_c(t[i]) for begin <= i < end, the
// envelopes of a usable direction whose lists are solved; with amplitude
// not null, amplitude[i] += |upper(t[i]) - lower(t[i])|, the Euclidean norm
// over the channels summed in channel order.
void add_envelopes(const double *t, int n, int begin, int end, const DirectionKnots &knots, const double *z, int N,
                   double *acc, double *amplitude) noexcept;

}  // namespace emd::detail

#endif  // EMD_CORE_MULTIVARIATE_DIRECTION_KNOTS_H
