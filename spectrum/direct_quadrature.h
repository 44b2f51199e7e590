// Direct quadrature: the phase of a normalised carrier read off the carrier
// itself, with no transform, so that a wave whose frequency changes within
// one cycle keeps that change (the Hilbert transform spreads it over the
// whole row, and its analytic signal of cos(w t + e sin w t) wobbles).
#ifndef EMD_SPECTRUM_DIRECT_QUADRATURE_H
#define EMD_SPECTRUM_DIRECT_QUADRATURE_H

#include <cstddef>

namespace emd::detail {

// c = cos(phase) with |c| <= 1 on n >= 2 samples: q = sin(phase) =
// -sgn(dc/dt) sqrt(1 - c^2), the phase rising, so sin(phase) has the sign
// opposite to the carrier's slope (the centred difference inside, the
// one-sided one at the ends). Writes q[i] for i in [begin, end).
void direct_quadrature(const double *c, std::size_t n, std::size_t begin, std::size_t end, double *q) noexcept;

}  // namespace emd::detail

#endif  // EMD_SPECTRUM_DIRECT_QUADRATURE_H
