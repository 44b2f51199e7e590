// The white-noise test of IMFs: each IMF's energy against the spread that
// EMD gives white noise at the IMF's mean period.
#include <cmath>

#include "emd.h"
#include "ensemble/normal_quantile.h"
#include "options/argument_rules.h"

namespace emd::detail {
namespace {

constexpr std::size_t kMostSamples = std::size_t{1} << 30;

// The spread of ln E about the line, s^2 = kappa^2 2 T / n + floor^2: the
// first term is that of a mean square over n / T independent cycles (a
// chi-square of n / T degrees of freedom has var(ln) = 2 T / n), widened by
// the measured kappa; the floor is the draw-to-draw change in how EMD
// shares energy between neighbouring IMFs, which does not shrink with n.
constexpr double kKappa = 1.25;
constexpr double kFloor = 0.06;

struct Point {
    double energy = 0, period = 0;
};

Point energy_and_period(const double *x, std::size_t n) noexcept {
    double sum = 0.0;
    std::size_t crossings = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += x[i] * x[i];
        if (i > 0 && (x[i] < 0.0) != (x[i - 1] < 0.0)) ++crossings;
    }
    const double two_n = 2.0 * static_cast<double>(n);
    return {sum / static_cast<double>(n), crossings > 1 ? two_n / static_cast<double>(crossings) : two_n};
}

}  // namespace
}  // namespace emd::detail

extern "C" EMD_ENGINE_API int emd_imf_significance(const double *rows, size_t n, int nrows, double alpha,
                                                   emd_significance *out) noexcept {
    using namespace emd::detail;
    if (rows == nullptr || out == nullptr || nrows < 1 ||
        !emd::options::accepts(emd::options::rule(emd::options::Argument::alpha), alpha))
        return EMD_ERR_ARGUMENT;
    if (n < 3 || n > kMostSamples) return EMD_ERR_SIZE;
    for (std::size_t i = 0; i < static_cast<std::size_t>(nrows) * n; ++i)
        if (!std::isfinite(rows[i])) return EMD_ERR_ARGUMENT;
    const Point first = energy_and_period(rows, n);
    if (!(first.energy > 0.0)) return EMD_ERR_ARGUMENT;
    const double level = std::log(first.energy) + std::log(first.period);
    const double z = normal_quantile(1.0 - alpha);
    for (int k = 0; k < nrows; ++k) {
        const Point p = energy_and_period(rows + static_cast<std::size_t>(k) * n, n);
        const double spread = std::sqrt(kKappa * kKappa * 2.0 * p.period / static_cast<double>(n) + kFloor * kFloor);
        const double bound = std::exp(level - std::log(p.period) + z * spread);
        out[k] = emd_significance{p.energy, p.period, bound, k > 0 && p.energy > bound ? 1 : 0};
    }
    return EMD_OK;
}
