// The analytic signal of a real sequence by the discrete Hilbert transform.
#ifndef EMD_SPECTRUM_ANALYTIC_SIGNAL_H
#define EMD_SPECTRUM_ANALYTIC_SIGNAL_H

#include <cstddef>
#include <vector>

#include "spectrum/fft.h"

namespace emd::detail {

// The analytic signal z = x + i y of n = plan.size() evenly spaced samples
// x: its transform is that of x with the negative frequencies cleared and
// the positive ones doubled, the zero bin (and for even n the Nyquist bin,
// shared by both halves) kept as it is. Its imaginary part y, the Hilbert
// transform of x, is real, so it comes from the real transforms: the
// transform of y is -i sgn(k) X[k], 0 at the zero and Nyquist bins.
// On entry: x holds n values; on exit: y holds n values, half n / 2 + 1
// bins of scratch (resized).
// May throw std::bad_alloc (never for a plan made beforehand and a half
// already of its size).
void analytic_signal(FftPlan &plan, const double *x, double *y, std::vector<Complex> &half);

}  // namespace emd::detail

#endif  // EMD_SPECTRUM_ANALYTIC_SIGNAL_H
