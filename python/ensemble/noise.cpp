#include "ensemble/noise.h"

#include <Random123/philox.h>

#include "ensemble/normal_quantile.h"

namespace emd::detail {
namespace {

// Keeps these streams apart from any other use of the same seed.
constexpr std::uint64_t kTag = 0x454e53454d424c45ULL;  // "ENSEMBLE"

// A uniform deviate in (0, 1) from the top 52 bits: (k + 1/2) 2^-52 is
// exact, never 0 or 1, and so is 1 - u.
inline double uniform(std::uint64_t word) noexcept {
    return (static_cast<double>(word >> 12) + 0.5) * (1.0 / 4503599627370496.0);
}

// Calls fill(words, first, count) with the four words of each block of
// four deviates of the stream; count < 4 only for the last block.
template <class Fill>
void for_each_block(std::uint64_t seed, std::uint64_t realisation, std::size_t deviates, Fill fill) noexcept {
    r123::Philox4x64 generator;
    const r123::Philox4x64::key_type key = {{seed, kTag}};
    for (std::size_t first = 0; first < deviates; first += 4) {
        const r123::Philox4x64::ctr_type counter = {{static_cast<std::uint64_t>(first / 4), realisation, 0, 0}};
        const r123::Philox4x64::ctr_type words = generator(counter, key);
        const std::size_t count = deviates - first < 4 ? deviates - first : 4;
        fill(words, first, count);
    }
}

}  // namespace

void real_noise(std::uint64_t seed, std::uint64_t realisation, std::size_t n, double *w) noexcept {
    for_each_block(seed, realisation, n, [w](const r123::Philox4x64::ctr_type &words, std::size_t first,
                                             std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) w[first + k] = normal_quantile(uniform(words.v[k]));
    });
}

void complex_noise(std::uint64_t seed, std::uint64_t realisation, std::size_t n, double *z) noexcept {
    const double half_root = 0.70710678118654752440;  // sqrt(1/2)
    for_each_block(seed, realisation, 2 * n, [z, half_root](const r123::Philox4x64::ctr_type &words,
                                                            std::size_t first, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) z[first + k] = half_root * normal_quantile(uniform(words.v[k]));
    });
}

}  // namespace emd::detail
