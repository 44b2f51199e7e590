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
// factor_knots). m holds the second derivatives of the channels' splines in
// panels of `width` channels (the last may be narrower), so that panels
// solved side by side write apart: that of channel c0 .. c0 + w from
// m + c0 * count, knot k's w values at k * w (one panel: m[k * N + c]). f
// and m are storage the caller hands in before the factoring, as x, v and at
// (list_slots each).
struct KnotList {
    double *x = nullptr;
    double *v = nullptr;
    int *at = nullptr;
    double *f = nullptr;
    double *m = nullptr;
    int width = 0;
    int count = 0;   // knots after the extension
    int listed = 0;  // extrema of the projection, the knots from slot `first`
};

// The extrema are searched for over segments of samples side by side: each
// segment lists those of the runs that start in it into a share of each
// list (segment_slots slots from slot 2 + s * segment_slots) and counts
// them in found[2 * s + kind], also past its share; joining closes the gaps.
struct DirectionKnots {
    KnotList upper;  // through the maxima of the projection
    KnotList lower;  // through the minima
    int first = 0;   // the slot of the first listed extremum (the points added at each end)
    bool usable = false;
    bool overflow = false;  // more extrema than a share holds: listed counts them, no knot is kept
    int *found = nullptr;   // 2 per segment, storage the caller hands in
    int segment_slots = 0;
};

// Slots a list needs beyond its extrema, for the points added at the ends.
constexpr int kListMargin = 8;

// Samples per segment of the search: fixed, so that the lists are the same
// however the segments are shared out.
constexpr int kSegmentSamples = 8192;

inline int knot_segments(int n) noexcept { return n < 1 ? 1 : (n - 1) / kSegmentSamples + 1; }

// The slots of a segment's share that always hold its extrema.
inline int full_segment_slots(int n) noexcept { return (n < kSegmentSamples ? n : kSegmentSamples) / 2 + 2; }

// The slots of a list whose segments' shares hold segment_slots each.
inline std::size_t list_slots(int n, int segment_slots) noexcept {
    return static_cast<std::size_t>(knot_segments(n)) * static_cast<std::size_t>(segment_slots) + 2 + kListMargin;
}

// The most directions find_segment_extrema works at once.
constexpr int kDirectionsAtOnce = 8;

// For each of `count` (at most kDirectionsAtOnce) unit vectors
// directions[g]: the extrema of the projection of z (n samples of N
// channels, on instants t) on it whose runs start in segment s, with the
// flat-run rule of the real extrema, into knots[g]'s shares. The
// projections are formed together, a short run of samples at a time, so z
// is read once for all.
void find_segment_extrema(const double *t, const double *z, int n, int N, const double *const *directions,
                          int count, DirectionKnots *const *knots, int segment) noexcept;

// The segments' extrema of a direction joined into its lists and extended
// past both ends as `boundary_conditions` extends them. usable is false,
// and no knot is to be used, when the projection has too few extrema for
// envelopes (as a real signal would) or, with overflow set, a segment more
// than its share (listed then counts them).
void join_direction_knots(const double *t, const double *z, int n, int N, const double *direction,
                          DirectionKnots &knots) noexcept;

// Doubles of f per knot.
constexpr int kFactors = 5;

// The terms of a usable list's tridiagonal system and of its intervals
// that depend on its instants alone, shared by every channel (into v and
// f): formed once, not once per channel or per sample.
void factor_knots(KnotList &list) noexcept;

// The most panels of a list.
constexpr int kMostPanels = 4;

// The second derivatives of the natural splines of the channels of the
// panel from c0 (c0 <= c < c1) through (x[k], z[at[k] * N + c]) into the
// panel, list factored: each channel only carries its right-hand side.
void solve_channels(const double *z, int N, int c0, int c1, KnotList &list) noexcept;

// acc[i * N + c] += upper_c(t[i]) + lower_c(t[i]) for begin <= i < end, the
// envelopes of a usable direction whose lists are solved; with amplitude
// not null, amplitude[i] += |upper(t[i]) - lower(t[i])|, the Euclidean norm
// over the channels summed in channel order.
void add_envelopes(const double *t, int n, int begin, int end, const DirectionKnots &knots, const double *z, int N,
                   double *acc, double *amplitude) noexcept;

}  // namespace emd::detail

#endif  // EMD_CORE_MULTIVARIATE_DIRECTION_KNOTS_H
