#include "spectrum/fft.h"

#include <cmath>
#include <cstdint>

namespace emd::detail {

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

// out[c * rows + r] = in[r * cols + c], in tiles that stay in the cache.
void transpose(const Complex *in, Complex *out, std::size_t rows, std::size_t cols) noexcept {
    constexpr std::size_t tile = 32;
    for (std::size_t r0 = 0; r0 < rows; r0 += tile) {
        const std::size_t r1 = r0 + tile < rows ? r0 + tile : rows;
        for (std::size_t c0 = 0; c0 < cols; c0 += tile) {
            const std::size_t c1 = c0 + tile < cols ? c0 + tile : cols;
            for (std::size_t r = r0; r < r1; ++r)
                for (std::size_t c = c0; c < c1; ++c) out[c * rows + r] = in[r * cols + c];
        }
    }
}

// The largest divisor of n that is at most sqrt(n).
std::size_t balanced_divisor(std::size_t n) noexcept {
    std::size_t best = 1;
    for (std::size_t d = 1; d * d <= n; ++d)
        if (n % d == 0) best = d;
    return best;
}

// The convolution's length: the least m >= 2n - 1 with no prime factor
// above 5, which Eigen transforms by its fast butterflies (a power of two
// could be almost twice as long).
std::size_t bluestein_length(std::size_t n) noexcept {
    if (n < 2 || largest_prime_factor(n) <= FftPlan::kLargestDirectFactor) return 0;
    const std::size_t least = 2 * n - 1;
    std::size_t best = 1;
    while (best < least) best *= 2;
    for (std::size_t p5 = 1; p5 < best; p5 *= 5)
        for (std::size_t p3 = p5; p3 < best; p3 *= 3) {
            std::size_t m = p3;
            while (m < least) m *= 2;
            if (m < best) best = m;
        }
    return best;
}

// Walks e = 0, step, 2 step, ... as (high, low) digits of Roots::block().
struct RootWalk {
    std::size_t high = 0, low = 0, step_high, step_low, block;
    RootWalk(std::size_t step, std::size_t b) noexcept : step_high(step / b), step_low(step % b), block(b) {}
    void next() noexcept {
        high += step_high;
        low += step_low;
        if (low >= block) {
            low -= block;
            ++high;
        }
    }
};

}  // namespace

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

Roots::Roots(std::size_t order) {
    block_ = 1;
    while (block_ * block_ < order) ++block_;
    const auto root = [order](std::size_t e) {
        const double angle = -kTwoPi * static_cast<double>(e % order) / static_cast<double>(order);
        return Complex(std::cos(angle), std::sin(angle));
    };
    low_.resize(block_);
    for (std::size_t l = 0; l < block_; ++l) low_[l] = root(l);
    high_.resize(order / block_ + 1);
    for (std::size_t h = 0; h < high_.size(); ++h) high_[h] = root(h * block_);
}

ComplexFft::ComplexFft(std::size_t length) : length_(length) {
    if (length < kSplitFrom) return;
    const std::size_t n1 = balanced_divisor(length);
    if (n1 < 32) return;
    n1_ = n1;
    n2_ = length / n1;
    roots_ = Roots(length);
    work_.resize(length);
}

void ComplexFft::run(const Complex *in, Complex *out, bool inverse) {
    if (length_ <= 1) {
        if (length_ == 1) out[0] = in[0];
        return;
    }
    const auto one = [this, inverse](Complex *dst, const Complex *src, std::size_t n) {
        if (inverse)
            fft_.inv(dst, src, static_cast<Eigen::Index>(n));  // divides by n
        else
            fft_.fwd(dst, src, static_cast<Eigen::Index>(n));
    };
    if (n1_ == 0) {
        one(out, in, length_);
        return;
    }
    // j = j1 + n1 j2, k = k2 + n2 k1: exp(-2 pi i j k / n) is
    // exp(-2 pi i j2 k2 / n2) exp(-2 pi i j1 k2 / n) exp(-2 pi i j1 k1 / n1).
    // The inverse divides by n2 in the first pass and by n1 in the second.
    Complex *work = work_.data();
    transpose(in, out, n2_, n1_);  // out[j1 n2 + j2] = x[j1 + n1 j2]
    for (std::size_t j1 = 0; j1 < n1_; ++j1) one(work + j1 * n2_, out + j1 * n2_, n2_);
    for (std::size_t j1 = 1; j1 < n1_; ++j1) {
        Complex *row = work + j1 * n2_;
        RootWalk e(j1, roots_.block());
        for (std::size_t k2 = 0; k2 < n2_; ++k2, e.next()) {
            const Complex w = roots_.at(e.high, e.low);
            row[k2] *= inverse ? std::conj(w) : w;
        }
    }
    transpose(work, out, n1_, n2_);  // out[k2 n1 + j1]
    for (std::size_t k2 = 0; k2 < n2_; ++k2) one(work + k2 * n1_, out + k2 * n1_, n1_);
    transpose(work, out, n2_, n1_);  // out[k1 n2 + k2] = X[k2 + n2 k1]
}

FftPlan::FftPlan(std::size_t n) : n_(n), m_(bluestein_length(n)), fft_(m_ != 0 ? m_ : n) {
    if (m_ == 0) {
        if (n >= 2 && n % 2 == 0) {
            half_fft_.emplace_back(n / 2);
            half_roots_ = Roots(n);
        }
        full_.resize(n);
        out_.resize(n);
        return;
    }
    // j^2 mod 2n in integers keeps the chirp's angle exact however large j
    // is (pi j^2 / n in doubles would lose all its digits for large n).
    chirp_.resize(n);
    const std::uint64_t period = 2 * static_cast<std::uint64_t>(n);
    for (std::size_t j = 0; j < n; ++j) {
        const std::uint64_t jj = static_cast<std::uint64_t>(j) * j % period;
        const double angle = -0.5 * kTwoPi * static_cast<double>(jj) / static_cast<double>(n);
        chirp_[j] = Complex(std::cos(angle), std::sin(angle));
    }
    std::vector<Complex> b(m_, Complex(0.0, 0.0));
    b[0] = std::conj(chirp_[0]);
    for (std::size_t j = 1; j < n; ++j) b[j] = b[m_ - j] = std::conj(chirp_[j]);
    kernel_.resize(m_);
    fft_.run(b.data(), kernel_.data(), false);
    a_.resize(m_);
    b_.resize(m_);
    conj_.resize(n);
    full_.resize(n);
    out_.resize(n);
}

void FftPlan::bluestein(const Complex *in, Complex *out) {
    // X[k] = w[k] sum_j (x[j] w[j]) conj(w[k - j]), since jk = (j^2 + k^2 - (k - j)^2) / 2.
    for (std::size_t j = 0; j < n_; ++j) a_[j] = in[j] * chirp_[j];
    for (std::size_t j = n_; j < m_; ++j) a_[j] = Complex(0.0, 0.0);
    fft_.run(a_.data(), b_.data(), false);
    for (std::size_t k = 0; k < m_; ++k) b_[k] *= kernel_[k];
    fft_.run(b_.data(), a_.data(), true);
    for (std::size_t k = 0; k < n_; ++k) out[k] = a_[k] * chirp_[k];
}

void FftPlan::forward(const Complex *in, Complex *out) {
    if (m_ != 0)
        bluestein(in, out);
    else
        fft_.run(in, out, false);
}

void FftPlan::inverse(const Complex *in, Complex *out) {
    if (m_ != 0) {
        // The inverse as the conjugate of the forward transform of the conjugate.
        for (std::size_t k = 0; k < n_; ++k) conj_[k] = std::conj(in[k]);
        bluestein(conj_.data(), out);
        const double scale = 1.0 / static_cast<double>(n_);
        for (std::size_t k = 0; k < n_; ++k) out[k] = std::conj(out[k]) * scale;
    } else {
        fft_.run(in, out, true);
    }
}

void FftPlan::forward_real(const double *x, Complex *half) {
    if (n_ <= 1) {
        if (n_ == 1) half[0] = Complex(x[0], 0.0);
        return;
    }
    if (half_fft_.empty()) {
        for (std::size_t j = 0; j < n_; ++j) full_[j] = Complex(x[j], 0.0);
        forward(full_.data(), out_.data());
        for (std::size_t k = 0; k <= n_ / 2; ++k) half[k] = out_[k];
        return;
    }
    // z[j] = x[2j] + i x[2j + 1] has the transform Z = E + i O of the even
    // and odd samples; X[k] = E[k] + exp(-2 pi i k / n) O[k], k <= m.
    const std::size_t m = n_ / 2;
    for (std::size_t j = 0; j < m; ++j) full_[j] = Complex(x[2 * j], x[2 * j + 1]);
    half_fft_[0].run(full_.data(), out_.data(), false);
    const Complex *Z = out_.data();
    RootWalk e(1, half_roots_.block());
    for (std::size_t k = 0; k <= m; ++k, e.next()) {
        const Complex zk = Z[k == m ? 0 : k], zmk = std::conj(Z[k == 0 ? 0 : m - k]);
        const Complex even = 0.5 * (zk + zmk);
        const Complex d = 0.5 * (zk - zmk);
        const Complex odd(d.imag(), -d.real());  // d / i
        half[k] = even + half_roots_.at(e.high, e.low) * odd;
    }
}

void FftPlan::inverse_real(const Complex *half, double *x) {
    if (n_ <= 1) {
        if (n_ == 1) x[0] = half[0].real();
        return;
    }
    const std::size_t h = n_ / 2;
    const auto bin = [half, h, this](std::size_t k) {
        return (k == 0 || (n_ % 2 == 0 && k == h)) ? Complex(half[k].real(), 0.0) : half[k];
    };
    if (half_fft_.empty()) {
        full_[0] = bin(0);
        for (std::size_t k = 1; k <= h; ++k) {
            full_[k] = bin(k);
            full_[n_ - k] = std::conj(bin(k));
        }
        inverse(full_.data(), out_.data());
        for (std::size_t j = 0; j < n_; ++j) x[j] = out_[j].real();
        return;
    }
    // Back to E and O: E[k] = (X[k] + conj(X[m - k])) / 2,
    // O[k] = (X[k] - conj(X[m - k])) / 2 exp(2 pi i k / n); Z = E + i O.
    const std::size_t m = h;
    RootWalk e(1, half_roots_.block());
    for (std::size_t k = 0; k < m; ++k, e.next()) {
        const Complex xk = bin(k), xmk = std::conj(bin(m - k));
        const Complex even = 0.5 * (xk + xmk);
        const Complex odd = 0.5 * (xk - xmk) * std::conj(half_roots_.at(e.high, e.low));
        full_[k] = even + Complex(-odd.imag(), odd.real());  // even + i odd
    }
    half_fft_[0].run(full_.data(), out_.data(), true);
    for (std::size_t j = 0; j < m; ++j) {
        x[2 * j] = out_[j].real();
        x[2 * j + 1] = out_[j].imag();
    }
}

}  // namespace emd::detail
