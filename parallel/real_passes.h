// The real sifting passes over a whole signal: the kernels of
// core/real/block_passes.h run over the signal's blocks on the pool, and
// the spline solve run ahead of the pass that uses it. Blocks are fixed by
// n alone and every join is made in block order, so each pass gives the
// same bits for any number of threads, and those of the exported chain.
#ifndef EMD_PARALLEL_REAL_PASSES_H
#define EMD_PARALLEL_REAL_PASSES_H

#include "core/real/sifting.h"
#include "core/spline/solve.h"
#include "emd_core.h"
#include "parallel/context.h"

namespace emd::detail {

// z[i] = x[i] for i < n, then the extrema of z with their samples; when
// crossings is not null, in the same pass, the sign changes of z that
// zero_crossings (driver/criteria.h) counts, the same count.
void copy_and_find_extrema(const double *t, const double *x, double *z, int n, extr_record &record,
                           ExtremaSamples &at, PassScratch &scratch, const Context &context,
                           long long *crossings = nullptr) noexcept;

// The extrema of z with their samples (crossings likewise).
void find_extrema(const double *t, const double *z, int n, extr_record &record, ExtremaSamples &at,
                  PassScratch &scratch, const Context &context, long long *crossings = nullptr) noexcept;

// z[i] -= m[i] for i < n, then the extrema of z with their samples
// (crossings likewise).
void subtract_and_find_extrema(const double *t, double *z, const double *m, int n, extr_record &record,
                               ExtremaSamples &at, PassScratch &scratch, const Context &context,
                               long long *crossings = nullptr) noexcept;

// z[i] -= (lower[i] + upper[i]) * 0.5 for i < n (the mean of two envelopes
// formed whole), then the extrema of z with their samples, in one pass.
void subtract_envelopes_and_find_extrema(const double *t, double *z, const double *upper, const double *lower,
                                         int n, extr_record &record, ExtremaSamples &at, PassScratch &scratch,
                                         const Context &context) noexcept;

// Both envelopes through the knots of a record whose listed extrema sit on
// the samples `at` says (as find_extrema leaves them, then extended by
// `boundary_conditions`), evaluated as `interpolation` evaluates them: both
// spline solves side by side (the upper envelope's second derivatives end in
// spline_d2, the lower one's in `lower`; spline_sweep and `upper` are their
// scratch), then both envelopes evaluated a piece of a block at a time
// into small buffers, neither stored whole. `ends`: the natural spline's
// or the not-a-knot one's (the same kernels, other end rows).
//   envelopes_mean_amplitude: mean and amplitude as `mean_and_amplitude`
//   forms them; returns how many samples have |mean| > threshold *
//   |amplitude| (the count of `stop_sifting`); with a null amplitude, the
//   mean alone, and 0;
//   envelopes_subtract_mean: z[i] -= that mean, as the driver subtracts it,
//   and in the same pass the extrema of the new z into `next` and `next_at`
//   (a record other than `knots`).
long long envelopes_mean_amplitude(const double *t, int n, const extr_record &knots, const ExtremaSamples &at,
                                   local_mean_record &workspace, double *mean, double *amplitude, double threshold,
                                   PassScratch &scratch, const Context &context,
                                   SplineEnds ends = SplineEnds::natural) noexcept;
void envelopes_subtract_mean(const double *t, int n, const extr_record &knots, const ExtremaSamples &at,
                             local_mean_record &workspace, double *z, extr_record &next, ExtremaSamples &next_at,
                             PassScratch &scratch, const Context &context,
                             SplineEnds ends = SplineEnds::natural) noexcept;

}  // namespace emd::detail

#endif  // EMD_PARALLEL_REAL_PASSES_H
