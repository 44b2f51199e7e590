#include "driver/residue.h"

#include <cmath>
#include <cstring>

namespace emd::detail {

bool subtract_imf(double *residue, const double *imf, std::size_t count) noexcept {
    // Check first, write after: a residue that stays is bit for bit the one
    // it was (subtracting a zero can flip the sign of a zero sample).
    std::size_t i = 0;
    for (; i < count; ++i) {
        const double before = residue[i];
        const double after = before - imf[i];
        const bool same = after == before || (after != after && before != before);
        if (!same) break;
    }
    if (i == count) return false;
    for (std::size_t j = 0; j < count; ++j) residue[j] -= imf[j];
    return true;
}

bool negligible_imf(const double *imf, const double *residue, std::size_t count) noexcept {
    double largest_imf = 0.0, largest_residue = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double a = std::fabs(imf[i]), r = std::fabs(residue[i]);
        // A NaN or an infinity that would reach a sample changes it.
        if (!(a < HUGE_VAL) && r == r) return false;
        if (a > largest_imf && a < HUGE_VAL) largest_imf = a;
        if (r > largest_residue && r <= HUGE_VAL) largest_residue = r;
    }
    return largest_imf <= std::ldexp(largest_residue, -52);
}

bool ResidueHistory::seen_before(const double *residue, std::size_t count) noexcept {
    // FNV-1a over the 64-bit patterns: signed zeros and NaN payloads count.
    unsigned long long h = 1469598103934665603ull;
    for (std::size_t i = 0; i < count; ++i) {
        unsigned long long bits;
        std::memcpy(&bits, residue + i, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    bool seen = false;
    for (int k = 0; k < kept_; ++k) seen = seen || hashes_[k] == h;
    hashes_[next_] = h;
    next_ = (next_ + 1) % kKept;
    if (kept_ < kKept) ++kept_;
    return seen;
}

}  // namespace emd::detail
