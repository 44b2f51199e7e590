// The complex means with a shaped spline (not-a-knot, pchip, akima) over a
// whole signal: the kernels of core/complex/shaped_kernels.h run over the
// directions, a group at a time side by side, and over the signal's blocks
// of samples. Groups and blocks are fixed by nbphases and n alone and each
// sample's sums are formed in direction order: the same bits for any
// number of threads. The natural spline keeps parallel/complex_means.
#ifndef EMD_PARALLEL_SHAPED_COMPLEX_MEANS_H
#define EMD_PARALLEL_SHAPED_COMPLEX_MEANS_H

#include "core/complex/direction_records.h"
#include "core/spline/shaped.h"
#include "emd_core.h"
#include "parallel/context.h"

namespace emd::detail {

// The mean of z (and its amplitude, unless amp is null) of either complex
// kind (curves: true for envelope curves, false for the projections'
// envelopes): 0, or 1 when a direction has too few extrema (mean and amp
// then unspecified). Each list past kManyExtrema is counted in the
// context's diagnostics. ex and lm are the caller's records of the kind;
// with records of their own (`more`), directions are solved side by side.
int shaped_complex_mean(bool curves, SplineKind kind, const double *t, const emd_complex *z, emd_complex *mean,
                        double *amp, int n, int nbphases, extr_record *ex, local_mean_record *lm,
                        const Context &context, DirectionRecords *more) noexcept;

}  // namespace emd::detail

#endif  // EMD_PARALLEL_SHAPED_COMPLEX_MEANS_H
