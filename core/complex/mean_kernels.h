// The two drivers' complex means as single-threaded kernels over one
// direction or one range of samples, for whoever runs them over a mean's
// directions and a signal's blocks (the schedule is not theirs). Both kinds
// have the same kernels:
//   divisor(nbphases): what every direction's sums are divided by;
//   take(group, count, records): the records of a group's `count`
//     directions, the caller's for the first and their own (`more`) for
//     the others;
//   solve(t, z, n, first_k, nbphases, group, count): for each of `count`
//     directions (at most kDirectionGroup), direction first_k + g in
//     group[g], its extrema, their extension and the second derivatives of
//     its envelopes; group[g].ok when it had extrema enough (else nothing
//     after the extrema is done). The extrema of all of them come from one
//     pass over z, a block of samples for every direction while it is in
//     cache; the records are each direction's own, so a group may as well
//     be solved a direction at a time side by side;
//   extend(...): the same without the solves, for the extrema check alone;
//   accumulate(amplitude, t, n, group, count, first_k, mean, amp, D, begin,
//     end): adds the sums of `count` solved directions, direction first_k
//     of the mean first, to mean (and amp when `amplitude`) over samples
//     begin .. end - 1, in direction order; direction 0 of the mean adds to
//     0.0 instead of reading them, which need no clearing before;
//   add(t, n, d, first, D, from, to, sums, before): one solved direction's
//     sums for samples from .. to - 1 into a chunk's (re, im) sums, reading
//     the sums so far from `before` (first: direction 0 of the mean, which
//     reads none).
// The envelopes are natural splines: another kind of spline would be
// chosen per mean where solve() takes the second derivatives
// (solve_curves, solve_envelopes) and where accumulate() and add() walk
// them (walk_curves, walk_envelopes), the scans and the schedule as they
// are.
// Each writes only the records of its own direction, or only its own
// samples of the sums, so directions of a group and blocks of samples may
// run side by side; the sums of a sample are formed in direction order
// whoever forms them.
#ifndef EMD_CORE_COMPLEX_MEAN_KERNELS_H
#define EMD_CORE_COMPLEX_MEAN_KERNELS_H

#include "core/complex/complex_core.h"
#include "core/complex/envelope_walk.h"
#include "emd_core.h"

namespace emd::detail {

// sums.template operator()<kExactInverse, kAmplitude>() with the two
// flags as compile-time constants: the sums' inner loops are built for each.
template <class Sums>
void with_sum_form(bool exact_inverse, bool amplitude, Sums &&sums) noexcept {
    if (exact_inverse) {
        if (amplitude)
            sums.template operator()<true, true>();
        else
            sums.template operator()<true, false>();
    } else {
        if (amplitude)
            sums.template operator()<false, true>();
        else
            sums.template operator()<false, false>();
    }
}

struct MeanRecords {
    extr_record *ex;
    local_mean_record *lm;
    ExtremaIndices indices;  // the projections' only
    DirectionRecords *more;  // null: one direction at a time
};

// Algorithm 1 (c_mean.cpp): complex envelope curves.
struct CurveMean {
    static double divisor(int nbphases) noexcept;
    static void take(SolvedDirection *group, int count, const MeanRecords &records) noexcept;
    static void solve(const double *t, const emd_complex *z, int n, int first_k, int nbphases,
                      SolvedDirection *group, int count) noexcept;
    static void extend(const double *t, const emd_complex *z, int n, int first_k, int nbphases,
                       SolvedDirection *group, int count) noexcept;
    static void accumulate(bool amplitude, const double *t, int n, const SolvedDirection *group, int count,
                           int first_k, emd_complex *mean, double *amp, Divisor D, int begin, int end) noexcept;
    static void add(const double *t, int n, const SolvedDirection &d, bool first, Divisor D, int from, int to,
                    double *sums, const double *before) noexcept;
};

// Algorithm 2 (c2_mean.cpp): real envelopes of the projections.
struct ProjectionMean {
    static double divisor(int nbphases) noexcept;
    static void take(SolvedDirection *group, int count, const MeanRecords &records) noexcept;
    static void solve(const double *t, const emd_complex *z, int n, int first_k, int nbphases,
                      SolvedDirection *group, int count) noexcept;
    static void extend(const double *t, const emd_complex *z, int n, int first_k, int nbphases,
                       SolvedDirection *group, int count) noexcept;
    static void accumulate(bool amplitude, const double *t, int n, const SolvedDirection *group, int count,
                           int first_k, emd_complex *mean, double *amp, Divisor D, int begin, int end) noexcept;
    static void add(const double *t, int n, const SolvedDirection &d, bool first, Divisor D, int from, int to,
                    double *sums, const double *before) noexcept;
};

}  // namespace emd::detail

#endif  // EMD_CORE_COMPLEX_MEAN_KERNELS_H
