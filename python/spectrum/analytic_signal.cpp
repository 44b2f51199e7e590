#include "spectrum/analytic_signal.h"

namespace emd::detail {

void analytic_signal(FftPlan &plan, const double *x, double *y, std::vector<Complex> &half) {
    const std::size_t n = plan.size();
    half.resize(n / 2 + 1);
    plan.forward_real(x, half.data());
    // -i (a + ib) = b - ia for the positive frequencies 1 .. (n - 1) / 2.
    half[0] = Complex(0.0, 0.0);
    const std::size_t positive_end = (n + 1) / 2;
    for (std::size_t k = 1; k < positive_end; ++k) half[k] = Complex(half[k].imag(), -half[k].real());
    if (n % 2 == 0) half[n / 2] = Complex(0.0, 0.0);
    plan.inverse_real(half.data(), y);
}

}  // namespace emd::detail
