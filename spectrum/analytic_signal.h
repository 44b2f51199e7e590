// The analytic signal of a real sequence by the discrete Hilbert transform.
#ifndef EMD_SPECTRUM_ANALYTIC_SIGNAL_H
#define EMD_SPECTRUM_ANALYTIC_SIGNAL_H

#include <cstddef>
#include <vector>

#include "spectrum/fft.h"

namespace emd::detail {

// z = x + i H(x) for n = plan.size() evenly spaced samples: the transform
// of x with the negative frequencies cleared and the positive ones doubled;
// the zero bin, and for even n the Nyquist bin, are shared by both halves
// and kept as they are. The real part of z is x up to rounding.
// On entry: x holds n values, scratch n; on exit: z holds n values.
// May throw std::bad_alloc (never for a plan made beforehand).
void analytic_signal(FftPlan &plan, const double *x, Complex *z, std::vector<Complex> &scratch);

}  // namespace emd::detail

#endif  // EMD_SPECTRUM_ANALYTIC_SIGNAL_H
