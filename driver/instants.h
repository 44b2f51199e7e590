// Instants on a scale the spline can work on.
#ifndef EMD_DRIVER_INSTANTS_H
#define EMD_DRIVER_INSTANTS_H

#include <cstddef>

#include "core/alloc.h"

namespace emd::detail {

// What the engine's entry points take as instants: n finite values, each
// greater than the one before (a NaN fails).
bool instants_valid(const double *t, std::size_t n) noexcept;

// The spline's work is scale-free in T: multiplying every instant by a power
// of two multiplies each interval, slope and second derivative by a power
// of two and leaves the envelopes' values as they were, bit for bit, as long
// as nothing under- or overflows. Steps below 2^-100 or instants above
// 2^100 in size come near that (h^2 / 6 and the second derivatives leave the
// range of doubles long before the steps do), so such instants are scaled,
// into `buffer`, to the largest of them in [1, 2). Returns the instants to
// use: t itself when its scale is safe (every ordinary T: 0, 1, ...,
// seconds, dates), else the scaled copy; null when the copy cannot be had.
// t: n >= 1 strictly increasing finite instants.
const double *instants_on_a_safe_scale(const double *t, int n, HeapArray<double> &buffer, int threads = 1) noexcept;

// Whether t[i] is double(i) for every i < n, bit for bit (a -0 first
// instant is not): the passes may then compute the instants.
bool instants_are_indices(const double *t, int n, int threads = 1) noexcept;

// These passes run over blocks on up to `threads` threads, with the same
// answers for any number of them.
//
// The same for the samples: a local mean is homogeneous in X (envelopes,
// stopping test and the end of a decomposition all scale with it), so
// samples whose largest finite magnitude is above 2^800 or below 2^-800
// (where differences overflow, or every step is a denormal's) are sifted
// multiplied by 2^shift and the rows multiplied back. Returns shift, 0 for
// samples on a safe scale (every ordinary signal), for `count` doubles.
// A caller that squares and sums samples asks for a narrower safe range,
// 2^-safe_exponent to 2^safe_exponent.
int samples_shift(const double *x, std::size_t count, int threads = 1, int safe_exponent = 800) noexcept;
void scale_samples(double *x, std::size_t count, int shift) noexcept;

}  // namespace emd::detail

#endif  // EMD_DRIVER_INSTANTS_H
