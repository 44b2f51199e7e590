/*
 * Rebuilds the quadrature of a carrier within [-1, 1] as plus or minus sqrt(1 - c^2), negative
 * where c rises, as sine is to cosine.
 */
#include "spectrum/direct_quadrature.h"

#include <cmath>

namespace emd::detail {

void direct_quadrature(const double *c, std::size_t n, std::size_t begin, std::size_t end, double *q) noexcept {
    for (std::size_t i = begin; i < end; ++i) {
        const double slope = c[i + 1 < n ? i + 1 : i] - c[i > 0 ? i - 1 : i];
        const double size = std::sqrt(std::fmax(0.0, (1.0 - c[i]) * (1.0 + c[i])));
        q[i] = slope > 0.0 ? -size : slope < 0.0 ? size : 0.0;
    }
}

}  // namespace emd::detail
