#include "core/multivariate/directions.h"

#include <cstddef>
#include <cstdint>

#include "core/angles.h"

namespace emd::detail {
namespace {

// The radical inverse of j in base b, as one division of two whole numbers
// (exact below 2^53): the digits of j mirrored about the point.
double radical_inverse(std::uint64_t j, std::uint64_t b) noexcept {
    std::uint64_t mirrored = 0, scale = 1;
    for (; j > 0; j /= b) {
        mirrored = mirrored * b + j % b;
        scale *= b;
    }
    return static_cast<double>(mirrored) / static_cast<double>(scale);
}

// The next prime after p (p >= 2).
std::uint64_t next_prime(std::uint64_t p) noexcept {
    for (std::uint64_t q = p + 1;; ++q) {
        bool prime = true;
        for (std::uint64_t f = 2; f * f <= q && prime; ++f) prime = q % f != 0;
        if (prime) return q;
    }
}

constexpr double kPi = 3.141592653589793;

}  // namespace

int default_directions(int channels) noexcept { return channels > 32 ? 2 * channels : 64; }

void hammersley_directions(int channels, int count, double *v) noexcept {
    const std::size_t N = static_cast<std::size_t>(channels);
    for (int d = 0; d < count; ++d) {
        double *const out = v + static_cast<std::size_t>(d) * N;
        if (channels == 1) {
            out[0] = 1.0;
            continue;
        }
        // sines: the product of the sines of the angles so far.
        double sines = 1.0;
        std::uint64_t base = 2;
        for (std::size_t k = 0; k + 1 < N; ++k) {
            const bool azimuth = k + 2 == N;
            const double u = azimuth ? static_cast<double>(d) / static_cast<double>(count)
                                     : radical_inverse(static_cast<std::uint64_t>(d), base);
            if (!azimuth) base = next_prime(base);
            const double angle = azimuth ? 2.0 * kPi * u : kPi * u;
            out[k] = sines * rounded_cos(angle);
            sines *= rounded_sin(angle);
        }
        out[N - 1] = sines;
    }
}

}  // namespace emd::detail
