// The transform of any length against a direct O(n^2) sum, on both roads
// (Eigen's own factors and Bluestein's convolution), and the analytic
// signal against its definition in the frequency domain.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "spectrum/analytic_signal.h"
#include "spectrum/fft.h"

namespace emd::detail {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<Complex> direct_dft(const std::vector<Complex> &x, double sign) {
    const std::size_t n = x.size();
    std::vector<Complex> out(n);
    for (std::size_t k = 0; k < n; ++k) {
        Complex sum(0.0, 0.0);
        for (std::size_t j = 0; j < n; ++j) {
            const double angle = sign * 2.0 * kPi * static_cast<double>((j * k) % n) / static_cast<double>(n);
            sum += x[j] * Complex(std::cos(angle), std::sin(angle));
        }
        out[k] = sum;
    }
    return out;
}

std::vector<Complex> wobbly(std::size_t n) {
    std::vector<Complex> x(n);
    for (std::size_t j = 0; j < n; ++j) {
        const double u = static_cast<double>(j);
        x[j] = Complex(std::sin(0.37 * u) + 0.1 * u, std::cos(1.3 * u * u / (n + 1.0)) - 0.5);
    }
    return x;
}

double largest_magnitude(const std::vector<Complex> &x) {
    double m = 0.0;
    for (const Complex &v : x) m = std::fmax(m, std::abs(v));
    return m;
}

TEST(FftPlan, AgreesWithTheDirectSumForEveryKindOfLength) {
    // 1, powers of two, small primes Eigen factors itself, primes and a
    // composite with a factor above the direct limit (Bluestein), mixed radix.
    for (std::size_t n : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 12u, 16u, 61u, 64u, 67u, 97u, 127u, 128u, 134u, 211u,
                          256u, 251u, 360u, 509u, 512u}) {
        SCOPED_TRACE(n);
        FftPlan plan(n);
        EXPECT_EQ(plan.uses_bluestein(), largest_prime_factor(n) > FftPlan::kLargestDirectFactor);
        const std::vector<Complex> x = wobbly(n);
        const std::vector<Complex> expected = direct_dft(x, -1.0);
        std::vector<Complex> got(n), back(n);
        plan.forward(x.data(), got.data());
        const double scale = largest_magnitude(expected);
        for (std::size_t k = 0; k < n; ++k) ASSERT_NEAR(std::abs(got[k] - expected[k]), 0.0, 1e-12 * scale) << k;
        plan.inverse(got.data(), back.data());
        for (std::size_t j = 0; j < n; ++j) ASSERT_NEAR(std::abs(back[j] - x[j]), 0.0, 1e-12 * largest_magnitude(x));
    }
}

TEST(FftPlan, LargePrimeLengthsTakeBluesteinAndStayAccurate) {
    // 100003 is prime: a tone on an exact bin comes out as one spike.
    const std::size_t n = 100003;
    FftPlan plan(n);
    ASSERT_TRUE(plan.uses_bluestein());
    std::vector<Complex> x(n), out(n);
    const std::size_t bin = 4242;
    for (std::size_t j = 0; j < n; ++j) {
        const double angle = 2.0 * kPi * static_cast<double>((j * bin) % n) / static_cast<double>(n);
        x[j] = Complex(std::cos(angle), std::sin(angle));
    }
    plan.forward(x.data(), out.data());
    for (std::size_t k = 0; k < n; ++k)
        ASSERT_NEAR(std::abs(out[k]), k == bin ? static_cast<double>(n) : 0.0, 1e-7 * static_cast<double>(n)) << k;
}

TEST(LargestPrimeFactor, Table) {
    const struct {
        std::size_t n, p;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {12, 3}, {97, 97}, {1000000, 5}, {2 * 100003, 100003}, {4096, 2}};
    for (const auto &c : cases) EXPECT_EQ(largest_prime_factor(c.n), c.p) << c.n;
}

TEST(AnalyticSignal, KeepsZeroAndNyquistBinsAndDoublesThePositiveOnes) {
    for (std::size_t n : {1u, 2u, 7u, 8u, 67u, 128u}) {
        SCOPED_TRACE(n);
        std::vector<double> x(n);
        std::vector<Complex> xc(n);
        for (std::size_t j = 0; j < n; ++j) {
            x[j] = std::sin(0.9 * j) + 0.25 * std::cos(2.2 * j) + 0.3;
            xc[j] = x[j];
        }
        FftPlan plan(n);
        std::vector<Complex> z(n), scratch;
        analytic_signal(plan, x.data(), z.data(), scratch);
        const std::vector<Complex> X = direct_dft(xc, -1.0);
        const std::vector<Complex> Z = direct_dft(z, -1.0);
        const double scale = largest_magnitude(X);
        for (std::size_t k = 0; k < n; ++k) {
            Complex expected = X[k];
            if (k == 0 || 2 * k == n)
                expected = X[k];
            else if (2 * k < n)
                expected = 2.0 * X[k];
            else
                expected = 0.0;
            EXPECT_NEAR(std::abs(Z[k] - expected), 0.0, 1e-12 * scale) << k;
        }
        for (std::size_t j = 0; j < n; ++j) EXPECT_NEAR(z[j].real(), x[j], 1e-12);
    }
}

TEST(AnalyticSignal, OfACosineOnWholeCyclesIsTheComplexExponential) {
    const std::size_t n = 240;
    std::vector<double> x(n);
    for (std::size_t j = 0; j < n; ++j) x[j] = 1.5 * std::cos(2.0 * kPi * 12.0 * j / n + 0.4);
    FftPlan plan(n);
    std::vector<Complex> z(n), scratch;
    analytic_signal(plan, x.data(), z.data(), scratch);
    for (std::size_t j = 0; j < n; ++j) {
        const double angle = 2.0 * kPi * 12.0 * j / n + 0.4;
        EXPECT_NEAR(z[j].imag(), 1.5 * std::sin(angle), 1e-12) << j;
    }
}

}  // namespace
}  // namespace emd::detail
