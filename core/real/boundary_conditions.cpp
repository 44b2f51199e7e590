// Mirror extension of the extrema lists past both ends of the signal.
#include "core/real/end_extension.h"
#include "emd_core.h"

namespace emd::detail {
namespace {

using Kind = EndKind;

// Slot `to` of a kind becomes slot `from` mirrored about the instant a.
inline void mirror(Kind k, int to, int from, double a) noexcept {
    k.t[to] = 2 * a - k.t[from];
    k.v[to] = k.v[from];
    if (k.at != nullptr) k.at[to] = k.at[from];
}

inline void put_end(Kind k, int to, double t, double x, int sample) noexcept {
    k.t[to] = t;
    k.v[to] = x;
    if (k.at != nullptr) k.at[to] = sample;
}

// Whether the end sample x reaches past the nearest extremum b of the other
// kind: above a maximum when the end's own kind is a minimum, below a
// minimum when it is a maximum. Ordered comparisons, so a NaN never does.
inline bool reaches(double x, double b, bool near_is_min) noexcept { return near_is_min ? x >= b : x <= b; }

// The S points in front of each kind (slots 0..S-1). `near` is the kind of
// the first extremum (slot S), `other` the other kind, near_is_min says
// which. The three cases: the first sample reaches past the first extremum
// of the other kind (it becomes that kind's nearest point and the mirror is
// at the first instant); the first extremum lies close to the start (the
// mirror is at it); otherwise the mirror is at the first instant.
void extend_front(Kind near, Kind other, bool near_is_min, int S, double t0, double x0) noexcept {
    if (reaches(x0, other.v[S], near_is_min)) {
        for (int k = 0; k < S; ++k) mirror(near, k, 2 * S - 1 - k, t0);
        for (int k = 0; k < S - 1; ++k) mirror(other, k, 2 * S - 2 - k, t0);
        put_end(other, S - 1, t0, x0, 0);
    } else if (2 * near.t[S] - other.t[2 * S - 1] <= t0) {
        const double a = near.t[S];
        for (int k = 0; k < S; ++k) {
            mirror(other, k, 2 * S - 1 - k, a);
            mirror(near, k, 2 * S - k, a);
        }
    } else {
        for (int k = 0; k < S; ++k) {
            mirror(other, k, 2 * S - 1 - k, t0);
            mirror(near, k, 2 * S - 1 - k, t0);
        }
    }
}

// The S points behind each kind, after its last listed slot: the same three
// cases at the last sample, with `near` the kind of the last extremum.
void extend_back(Kind near, int near_last, Kind other, int other_last, bool near_is_min, int S, double tn,
                 double xn, int last_sample) noexcept {
    if (reaches(xn, other.v[other_last], near_is_min)) {
        for (int k = 0; k < S; ++k) mirror(near, near_last + 1 + k, near_last - k, tn);
        put_end(other, other_last + 1, tn, xn, last_sample);
        for (int k = 0; k < S - 1; ++k) mirror(other, other_last + 2 + k, other_last - k, tn);
    } else if (tn <= 2 * near.t[near_last] - other.t[other_last - S + 1]) {
        const double b = near.t[near_last];
        for (int k = 0; k < S; ++k) {
            mirror(near, near_last + 1 + k, near_last - 1 - k, b);
            mirror(other, other_last + 1 + k, other_last - k, b);
        }
    } else {
        for (int k = 0; k < S; ++k) {
            mirror(near, near_last + 1 + k, near_last - k, tn);
            mirror(other, other_last + 1 + k, other_last - k, tn);
        }
    }
}

}  // namespace

int extend_ends(EndKind minima, EndKind maxima, int nmin, int nmax, double t0, double x0, double tn, double xn,
                int n) noexcept {
    int S = 2;
    while (nmin < S + 1 && nmax < S + 1) --S;
    if (S < 1 || nmin < 1 || nmax < 1 || n < 1) return 0;

    if (S < 2) {
        for (int j = 0; j < nmax; ++j) {
            maxima.t[S + j] = maxima.t[2 + j];
            maxima.v[S + j] = maxima.v[2 + j];
            if (maxima.at != nullptr) maxima.at[S + j] = maxima.at[2 + j];
        }
        for (int j = 0; j < nmin; ++j) {
            minima.t[S + j] = minima.t[2 + j];
            minima.v[S + j] = minima.v[2 + j];
            if (minima.at != nullptr) minima.at[S + j] = minima.at[2 + j];
        }
    }

    if (minima.t[S] <= maxima.t[S])
        extend_front(minima, maxima, true, S, t0, x0);
    else
        extend_front(maxima, minima, false, S, t0, x0);

    // Slots of the last listed minimum and maximum.
    const int L = nmin + S - 1;
    const int M = nmax + S - 1;
    if (minima.t[L] <= maxima.t[M])
        extend_back(maxima, M, minima, L, false, S, tn, xn, n - 1);
    else
        extend_back(minima, L, maxima, M, true, S, tn, xn, n - 1);
    return S;
}

}  // namespace emd::detail

extern "C" {

// On entry the record holds min_count minima and max_count maxima from slot
// 2, as `extr` left them. On exit, per kind, slots 0..S-1 hold S points
// mirrored in front (slot 0 the farthest), then the listed extrema, then S
// points mirrored behind (the last slot the farthest), and each count is
// raised by 2S. S is 2, or 1 when neither kind has three extrema. At each end
// the axis of the mirror is the end instant or the extremum nearest to it,
// and the end sample itself becomes an extremum when it reaches past the
// first (last) extremum of the other kind. Mirrored points keep the value of
// the extremum they mirror.
//
// Defensive: with fewer than two extrema of both kinds, or none of one
// kind, the end tests would read before the lists; the record is then left
// as it was.
EMD_API void boundary_conditions(const double *t, const double *x, int n, extr_record *record) noexcept {
    using emd::detail::EndKind;
    const int nmin = record->min_count;
    const int nmax = record->max_count;
    if (n < 1) return;
    const int S = emd::detail::extend_ends(EndKind{record->min_time, record->min_value, nullptr},
                                           EndKind{record->max_time, record->max_value, nullptr}, nmin, nmax,
                                           t[0], x[0], t[n - 1], x[n - 1], n);
    if (S == 0) return;
    record->min_count = nmin + 2 * S;
    record->max_count = nmax + 2 * S;
}

}  // extern "C"
