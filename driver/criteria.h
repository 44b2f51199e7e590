// The sums the Cauchy and S-number criteria read from a candidate, each
// formed block by block and joined in block order: the same bits for any
// thread count.
#ifndef EMD_DRIVER_CRITERIA_H
#define EMD_DRIVER_CRITERIA_H

#include <cstddef>

#include "core/complex/complex_core.h"

namespace emd::detail {

// sum m^2 / sum h^2: the SD between h and the next candidate h - m; 0 for
// a candidate of zeros.
double mean_to_candidate_energy(const double *m, const double *h, std::size_t count, int threads) noexcept;

// Sign changes between neighbouring samples, 0 counted as positive.
long long zero_crossings(const double *h, std::size_t count, int threads) noexcept;

// The same for the projection of n complex samples on a direction.
long long projection_crossings(const emd_complex *z, std::size_t n, Direction direction, int threads) noexcept;

// The complex kinds' threshold test: at most n * stop[1] samples where the
// mean is longer than stop[0] times the amplitude (c_stop_sifting's count,
// with no cap of its own on the iterations).
bool complex_threshold_met(const emd_complex *mean, const double *amp, int n, const double *stop) noexcept;

}  // namespace emd::detail

#endif  // EMD_DRIVER_CRITERIA_H
