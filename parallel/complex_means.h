// The drivers' complex means over a whole signal: the kernels of
// core/complex/mean_kernels.h run over the mean's directions, a group at a
// time side by side, and over the signal's blocks of samples, on the pool.
// Groups and blocks are fixed by nbphases and n alone and every sum is
// formed in direction order, so the means are the same bits for any number
// of threads.
#ifndef EMD_PARALLEL_COMPLEX_MEANS_H
#define EMD_PARALLEL_COMPLEX_MEANS_H

#include "core/complex/complex_core.h"
#include "core/complex/direction_records.h"
#include "emd_core.h"
#include "parallel/context.h"

namespace emd::detail {

// The drivers' forms of c_mean_and_amplitude and c2_mean_and_amplitude:
// the same mean and amplitude bit for bit, each direction's envelopes
// consumed as they are evaluated instead of stored, so that on exit the
// envelope arrays of lm hold spline scratch rather than envelopes.
// Each list past kManyExtrema is counted in the context's diagnostics
// (which every routine here needs but subtract_pending_*). The samples are
// summed a block at a time on the context's threads. With records of their
// own (`more`, of the mean's kind and size), the extrema and spline solves
// of several directions also run side by side; the sums are the same bits
// either way.
int curves_mean_and_amplitude(const double *t, const emd_complex *z, emd_complex *mean, double *amp, int n,
                              int nbphases, extr_record *ex, local_mean_record *lm, const Context &context,
                              DirectionRecords *more = nullptr) noexcept;
// projections_mean_and_amplitude keeps the sample index of each extremum of
// a direction in `indices`.
int projections_mean_and_amplitude(const double *t, const emd_complex *z, emd_complex *mean, double *amp, int n,
                                   int nbphases, extr_record *ex, local_mean_record *lm, ExtremaIndices indices,
                                   const Context &context, DirectionRecords *more = nullptr) noexcept;

// The fixed ending subtracts every mean at once, and never reads the
// amplitude, so its means come in halves. *_ahead solves every direction
// and sums all groups but the last into mean, with the return value and
// diagnostics of the *_mean_and_amplitude routines, and leaves the last
// group in `pending`; subtract_pending_* then sums that group a chunk of
// samples at a time and takes the chunk's whole mean from z while it sits
// in cache: with a single group the mean array is never written.
int curves_mean_ahead(const double *t, const emd_complex *z, emd_complex *mean, int n, int nbphases,
                      extr_record *ex, local_mean_record *lm, const Context &context,
                      DirectionRecords *more, PendingGroup &pending) noexcept;
void subtract_pending_curves(const double *t, emd_complex *z, const emd_complex *mean, int n, int nbphases,
                             const PendingGroup &pending, const Context &context) noexcept;
int projections_mean_ahead(const double *t, const emd_complex *z, emd_complex *mean, int n, int nbphases,
                           extr_record *ex, local_mean_record *lm, ExtremaIndices indices,
                           const Context &context, DirectionRecords *more,
                           PendingGroup &pending) noexcept;
void subtract_pending_projections(const double *t, emd_complex *z, const emd_complex *mean, int n, int nbphases,
                                  const PendingGroup &pending, const Context &context) noexcept;

// What a mean of z would return and count, without its splines or sums:
// each direction's extrema and their extension, the lists past
// kManyExtrema counted up to the first direction without extrema enough.
// For the candidate after the last fixed iteration, whose mean nothing uses.
int curves_extrema_enough(const double *t, const emd_complex *z, int n, int nbphases, extr_record *ex,
                          const Context &context, DirectionRecords *more) noexcept;
int projections_extrema_enough(const double *t, const emd_complex *z, int n, int nbphases, extr_record *ex,
                               local_mean_record *lm, ExtremaIndices indices, const Context &context,
                               DirectionRecords *more) noexcept;

}  // namespace emd::detail

#endif  // EMD_PARALLEL_COMPLEX_MEANS_H
