// The sums the Cauchy and S-number criteria read from a candidate, each
// formed block by block and joined in block order: the same bits for any
// thread count.
#ifndef EMD_DRIVER_CRITERIA_H
#define EMD_DRIVER_CRITERIA_H

#include <cstddef>

namespace emd::detail {

// sum m^2 / sum h^2: the SD between h and the next candidate h - m; 0 for
// a candidate of zeros.
double mean_to_candidate_energy(const double *m, const double *h, std::size_t count, int threads) noexcept;

// Sign changes between neighbouring samples, 0 counted as positive.
long long zero_crossings(const double *h, std::size_t count, int threads) noexcept;

}  // namespace emd::detail

#endif  // EMD_DRIVER_CRITERIA_H
