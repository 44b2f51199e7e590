/*
 * Checks the sample instants and keeps both instants and samples within magnitudes the sifting
 * arithmetic can handle. Values out of range are multiplied by a power of two, which changes only
 * their exponents unless a result falls among the denormals. instants_valid has to hold before the
 * instants are scaled, because the scaling relies on finite, increasing values.
 */
#include "driver/instants.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace emd::detail {

bool instants_valid(const double *t, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(t[i])) return false;
        if (i > 0 && !(t[i] > t[i - 1])) return false;
    }
    return true;
}

const double *instants_on_a_safe_scale(const double *t, int n, HeapArray<double> &buffer) noexcept {
    if (n < 2) return t;
    // Increasing instants have their largest magnitude at one end, and two distinct ones cannot
    // both be zero, so ilogb below gets a nonzero argument.
    const double largest = std::fmax(std::fabs(t[0]), std::fabs(t[n - 1]));
    double smallest_step = HUGE_VAL;
    for (int i = 1; i < n; ++i) smallest_step = std::fmin(smallest_step, t[i] - t[i - 1]);
    const double low = std::ldexp(1.0, -100), high = std::ldexp(1.0, 100);
    if (smallest_step >= low && largest <= high) return t;

    // For a largest instant of 1.5 * 2^120 the shift is -120, which brings it to 1.5.
    const int shift = -std::ilogb(largest);
    const auto count = static_cast<std::size_t>(n);
    if (!buffer) buffer = HeapArray<double>(count);
    if (!buffer) return nullptr;
    double *const scaled = buffer.get();
    for (std::size_t i = 0; i < count; ++i) scaled[i] = std::ldexp(t[i], shift);
    // Defensive: steps more than 2^1074 times smaller than the largest
    // instant would merge; the instants are then used as given.
    for (std::size_t i = 1; i < count; ++i)
        if (!(scaled[i] > scaled[i - 1])) return t;
    return scaled;
}

bool instants_are_indices(const double *t, int n) noexcept {
    for (int i = 0; i < n; ++i)
        if (std::bit_cast<std::uint64_t>(t[i]) != std::bit_cast<std::uint64_t>(static_cast<double>(i))) return false;
    return true;
}

int samples_shift(const double *x, std::size_t count) noexcept {
    double largest = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double a = std::fabs(x[i]);
        // NaN fails the first comparison and infinity the second, so neither sets the scale.
        if (a > largest && a < HUGE_VAL) largest = a;
    }
    if (largest == 0.0 || (largest >= std::ldexp(1.0, -800) && largest <= std::ldexp(1.0, 800))) return 0;
    return -std::ilogb(largest);
}

void scale_samples(double *x, std::size_t count, int shift) noexcept {
    if (shift == 0) return;
    for (std::size_t i = 0; i < count; ++i) x[i] = std::ldexp(x[i], shift);
}

}  // namespace emd::detail
