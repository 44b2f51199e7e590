// White Gaussian noise indexed by (seed, realisation, sample).
//
// Counter-based: sample i of realisation m is a function of (seed, m, i)
// alone, a Philox4x64-10 block of the counter (i / 4, m) under the key
// (seed, a fixed tag), turned into a normal deviate by the inverse normal
// distribution function. Any thread may draw any realisation, in any order,
// and gets the same bits, on every platform.
#ifndef EMD_ENSEMBLE_NOISE_H
#define EMD_ENSEMBLE_NOISE_H

#include <cstddef>
#include <cstdint>

namespace emd::detail {

// OUT: w[0 .. n), unit variance, of realisation `realisation`.
void real_noise(std::uint64_t seed, std::uint64_t realisation, std::size_t n, double *w) noexcept;

// OUT: z[0 .. 2n), n circular complex samples (re, im): independent real
// and imaginary parts of variance 1/2 each, so that E|z|^2 = 1.
void complex_noise(std::uint64_t seed, std::uint64_t realisation, std::size_t n, double *z) noexcept;

}  // namespace emd::detail

#endif  // EMD_ENSEMBLE_NOISE_H
