#include "spectrum/analytic_signal.h"

namespace emd::detail {

void analytic_signal(FftPlan &plan, const double *x, Complex *z, std::vector<Complex> &scratch) {
    const std::size_t n = plan.size();
    scratch.resize(n);
    for (std::size_t j = 0; j < n; ++j) z[j] = Complex(x[j], 0.0);
    plan.forward(z, scratch.data());
    // Bins 1 .. (n - 1) / 2 are positive frequencies, their mirrors negative
    // ones; for even n, bin n / 2 is both.
    const std::size_t positive_end = (n + 1) / 2;
    for (std::size_t k = 1; k < positive_end; ++k) scratch[k] *= 2.0;
    for (std::size_t k = n / 2 + 1; k < n; ++k) scratch[k] = Complex(0.0, 0.0);
    plan.inverse(scratch.data(), z);
}

}  // namespace emd::detail
