#include "spectrum/fft.h"

#include <cmath>
#include <cstdint>

namespace emd::detail {

std::size_t largest_prime_factor(std::size_t n) noexcept {
    std::size_t largest = 1;
    for (std::size_t p = 2; p * p <= n; ++p) {
        while (n % p == 0) {
            largest = p;
            n /= p;
        }
    }
    return n > 1 ? n : largest;
}

FftPlan::FftPlan(std::size_t n) : n_(n) {
    if (n < 2 || largest_prime_factor(n) <= kLargestDirectFactor) return;
    m_ = 1;
    while (m_ < 2 * n - 1) m_ *= 2;
    // j^2 mod 2n in integers keeps the chirp's angle exact however large j
    // is (pi j^2 / n in doubles would lose all its digits for large n).
    chirp_.resize(n);
    const double pi = 3.14159265358979323846;
    const std::uint64_t period = 2 * static_cast<std::uint64_t>(n);
    for (std::size_t j = 0; j < n; ++j) {
        const std::uint64_t jj = static_cast<std::uint64_t>(j) * j % period;
        const double angle = -pi * static_cast<double>(jj) / static_cast<double>(n);
        chirp_[j] = Complex(std::cos(angle), std::sin(angle));
    }
    std::vector<Complex> b(m_, Complex(0.0, 0.0));
    b[0] = std::conj(chirp_[0]);
    for (std::size_t j = 1; j < n; ++j) b[j] = b[m_ - j] = std::conj(chirp_[j]);
    kernel_.resize(m_);
    fft_.fwd(kernel_.data(), b.data(), static_cast<Eigen::Index>(m_));
    a_.resize(m_);
    b_.resize(m_);
    conj_.resize(n);
}

void FftPlan::bluestein(const Complex *in, Complex *out) {
    // X[k] = w[k] sum_j (x[j] w[j]) conj(w[k - j]), since jk = (j^2 + k^2 - (k - j)^2) / 2.
    for (std::size_t j = 0; j < n_; ++j) a_[j] = in[j] * chirp_[j];
    for (std::size_t j = n_; j < m_; ++j) a_[j] = Complex(0.0, 0.0);
    const auto m = static_cast<Eigen::Index>(m_);
    fft_.fwd(b_.data(), a_.data(), m);
    for (std::size_t k = 0; k < m_; ++k) b_[k] *= kernel_[k];
    fft_.inv(a_.data(), b_.data(), m);
    for (std::size_t k = 0; k < n_; ++k) out[k] = a_[k] * chirp_[k];
}

void FftPlan::forward(const Complex *in, Complex *out) {
    if (n_ <= 1) {
        if (n_ == 1) out[0] = in[0];
    } else if (m_ != 0) {
        bluestein(in, out);
    } else {
        fft_.fwd(out, in, static_cast<Eigen::Index>(n_));
    }
}

void FftPlan::inverse(const Complex *in, Complex *out) {
    if (n_ <= 1) {
        if (n_ == 1) out[0] = in[0];
    } else if (m_ != 0) {
        // The inverse as the conjugate of the forward transform of the conjugate.
        for (std::size_t k = 0; k < n_; ++k) conj_[k] = std::conj(in[k]);
        bluestein(conj_.data(), out);
        const double scale = 1.0 / static_cast<double>(n_);
        for (std::size_t k = 0; k < n_; ++k) out[k] = std::conj(out[k]) * scale;
    } else {
        fft_.inv(out, in, static_cast<Eigen::Index>(n_));
    }
}

}  // namespace emd::detail
