/*
 * Checks the instants and brings instants and samples into a range where later arithmetic has
 * room. Scaling is by powers of two, which changes exponents and keeps the digits unless a result
 * overflows or becomes subnormal. The scans over long arrays go block by block, each block writing
 * its own slot before the slots are combined.
 */
#include "driver/instants.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "parallel/array_passes.h"

namespace emd::detail {

// The negated comparison rejects equal or descending neighbours; empty input passes.
bool instants_valid(const double *t, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(t[i])) return false;
        if (i > 0 && !(t[i] > t[i - 1])) return false;
    }
    return true;
}

// Returns t itself when no scaling is needed or it would merge instants, the filled buffer
// otherwise, and null when the buffer cannot be had. A buffer already held is reused and must have
// room for n.
const double *instants_on_a_safe_scale(const double *t, int n, HeapArray<double> &buffer, int threads) noexcept {
    if (n < 2) return t;
    // In ascending order the largest magnitude is at one of the ends, and with two distinct
    // instants it cannot be 0, so ilogb below is defined.
    const double largest = std::fmax(std::fabs(t[0]), std::fabs(t[n - 1]));
    // The smallest step, block by block: a minimum is the same in any order.
    double smallest_step = HUGE_VAL;
    double block_smallest[kArrayChunk];
    auto scan = [&](std::size_t b, std::size_t begin, std::size_t end) {
        double s = HUGE_VAL;
        // The step across a block border belongs to the later block, so none is missed.
        for (std::size_t i = begin > 0 ? begin : 1; i < end; ++i) {
            const double step = t[i] - t[i - 1];
            s = step < s ? step : s;
        }
        block_smallest[b] = s;
    };
    blocks_in_chunks(static_cast<std::size_t>(n), threads, scan, [&](std::size_t blocks) {
        for (std::size_t b = 0; b < blocks; ++b)
            smallest_step = block_smallest[b] < smallest_step ? block_smallest[b] : smallest_step;
    });
    const double low = std::ldexp(1.0, -100), high = std::ldexp(1.0, 100);
    if (smallest_step >= low && largest <= high) return t;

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

// Compares bit patterns, so -0.0 at index 0 does not count as an index.
bool instants_are_indices(const double *t, int n, int threads) noexcept {
    bool differs[kArrayChunk];
    bool indices = true;
    auto check = [&](std::size_t b, std::size_t begin, std::size_t end) {
        std::uint64_t any = 0;
        for (std::size_t i = begin; i < end; ++i)
            any |= std::bit_cast<std::uint64_t>(t[i]) ^ std::bit_cast<std::uint64_t>(static_cast<double>(i));
        differs[b] = any != 0;
    };
    blocks_in_chunks(static_cast<std::size_t>(n > 0 ? n : 0), threads, check, [&](std::size_t blocks) {
        for (std::size_t b = 0; b < blocks; ++b) indices = indices && !differs[b];
    });
    return indices;
}

// Returns the power of two that brings the largest finite magnitude into [1, 2), or 0 when it is
// already within the safe range or no finite sample is nonzero. With safe_exponent 300 and a
// largest value of 3 * 2^400, ilogb gives 401, so the shift is -401 and the value becomes 1.5.
int samples_shift(const double *x, std::size_t count, int threads, int safe_exponent) noexcept {
    double largest = 0.0;
    double block_largest[kArrayChunk];
    auto scan = [&](std::size_t b, std::size_t begin, std::size_t end) {
        double l = 0.0;
        for (std::size_t i = begin; i < end; ++i) {
            const double a = std::fabs(x[i]);
            // Both comparisons are false for NaN and the second excludes infinities, so neither
            // affects the shift.
            l = a > l && a < HUGE_VAL ? a : l;
        }
        block_largest[b] = l;
    };
    blocks_in_chunks(count, threads, scan, [&](std::size_t blocks) {
        for (std::size_t b = 0; b < blocks; ++b) largest = block_largest[b] > largest ? block_largest[b] : largest;
    });
    if (largest == 0.0 || (largest >= std::ldexp(1.0, -safe_exponent) && largest <= std::ldexp(1.0, safe_exponent)))
        return 0;
    return -std::ilogb(largest);
}

void scale_samples(double *x, std::size_t count, int shift) noexcept {
    if (shift == 0) return;
    for (std::size_t i = 0; i < count; ++i) x[i] = std::ldexp(x[i], shift);
}

}  // namespace emd::detail
