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

// Feeds signals computed from formulas to a transform plan and compares the spectrum with a
// reference, in several tests also inverting it to get the input back. The reference is a
// quadratic sum at small lengths, and unsplit Eigen or a known closed form at lengths where that
// sum would be too slow. Error bounds on spectra scale with the largest magnitude in the
// reference. The split decision, the root tables and the factoring are checked on their own, and
// the analytic signal is checked through a plan built for the same length.
constexpr double kPi = 3.14159265358979323846;

// A sign of -1 gives the forward transform. Nothing is divided by n, so a sign of +1 would give n
// times the inverse.
std::vector<Complex> direct_dft(const std::vector<Complex> &x, double sign) {
    const std::size_t n = x.size();
    std::vector<Complex> out(n);
    for (std::size_t k = 0; k < n; ++k) {
        Complex sum(0.0, 0.0);
        for (std::size_t j = 0; j < n; ++j) {
            // Reducing j * k modulo n drops whole turns while still in exact integers. The angle
            // stays below one turn, so the reference doesn't lose digits to large arguments.
            const double angle = sign * 2.0 * kPi * static_cast<double>((j * k) % n) / static_cast<double>(n);
            sum += x[j] * Complex(std::cos(angle), std::sin(angle));
        }
        out[k] = sum;
    }
    return out;
}

// A sine on a ramp with a chirp beside it, so the real and imaginary parts differ and neither is
// periodic in n. The 1.0 in the divisor also keeps that division in floating point.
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
        // The expected road is worked out from the factors of n, so the test follows the limit if
        // that constant changes.
        EXPECT_EQ(plan.uses_bluestein(), largest_prime_factor(n) > FftPlan::kLargestDirectFactor);
        const std::vector<Complex> x = wobbly(n);
        const std::vector<Complex> expected = direct_dft(x, -1.0);
        std::vector<Complex> got(n), back(n);
        plan.forward(x.data(), got.data());
        const double scale = largest_magnitude(expected);
        // The bound is relative to the largest bin, since rounding from the big bins reaches the
        // small ones too.
        for (std::size_t k = 0; k < n; ++k) ASSERT_NEAR(std::abs(got[k] - expected[k]), 0.0, 1e-12 * scale) << k;
        // The inverse must carry the factor 1/n itself: the result is compared with x unscaled.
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
    // The tone turns with the opposite sign to the forward transform, so at its own bin every term
    // is 1 and the sum is n. At any other bin the terms cancel.
    for (std::size_t j = 0; j < n; ++j) {
        const double angle = 2.0 * kPi * static_cast<double>((j * bin) % n) / static_cast<double>(n);
        x[j] = Complex(std::cos(angle), std::sin(angle));
    }
    plan.forward(x.data(), out.data());
    for (std::size_t k = 0; k < n; ++k)
        ASSERT_NEAR(std::abs(out[k]), k == bin ? static_cast<double>(n) : 0.0, 1e-7 * static_cast<double>(n)) << k;
}

// Long lengths go through the four-step split; Eigen's own transform of the
// whole length (checked above against the direct sum at small lengths) is
// the yardstick there.
TEST(FftPlan, LongLengthsSplitAndAgreeWithEigenUnsplit) {
    // 234375 is 3 * 5^7, the one odd length here, so its real transforms can't be halved. The
    // last, 62098, has the prime factor 509.
    for (std::size_t n : {std::size_t{1} << 15, std::size_t{1} << 17, std::size_t{100000}, std::size_t{234375},
                          std::size_t{2 * 61 * 509}}) {
        SCOPED_TRACE(n);
        std::vector<Complex> x = wobbly(n), expected(n), got(n), back(n);
        Eigen::FFT<double> eigen;
        // Eigen takes the destination first, the same call order as neither forward nor inverse of
        // the plan, which take the source first.
        eigen.fwd(expected.data(), x.data(), static_cast<Eigen::Index>(n));
        FftPlan plan(n);
        EXPECT_EQ(plan.uses_bluestein(), largest_prime_factor(n) > FftPlan::kLargestDirectFactor);
        plan.forward(x.data(), got.data());
        const double scale = largest_magnitude(expected);
        double worst = 0.0;
        for (std::size_t k = 0; k < n; ++k) worst = std::fmax(worst, std::abs(got[k] - expected[k]));
        EXPECT_LT(worst, 1e-13 * scale);
        plan.inverse(got.data(), back.data());
        worst = 0.0;
        for (std::size_t j = 0; j < n; ++j) worst = std::fmax(worst, std::abs(back[j] - x[j]));
        EXPECT_LT(worst, 1e-13 * largest_magnitude(x));

        // The real transforms of the real parts, even lengths by a split half.
        std::vector<double> xr(n), xr_back(n);
        std::vector<Complex> xc(n), full(n), half(n / 2 + 1);
        // The chained assignment gives both arrays the same real samples, with zero imaginary
        // parts in xc, so the two transforms are comparable.
        for (std::size_t j = 0; j < n; ++j) xc[j] = xr[j] = x[j].real();
        eigen.fwd(full.data(), xc.data(), static_cast<Eigen::Index>(n));
        plan.forward_real(xr.data(), half.data());
        worst = 0.0;
        // Only bins 0 to n / 2 are stored; for real input the others are their conjugates.
        for (std::size_t k = 0; k <= n / 2; ++k) worst = std::fmax(worst, std::abs(half[k] - full[k]));
        EXPECT_LT(worst, 1e-13 * largest_magnitude(full));
        plan.inverse_real(half.data(), xr_back.data());
        worst = 0.0;
        for (std::size_t j = 0; j < n; ++j) worst = std::fmax(worst, std::fabs(xr_back[j] - xr[j]));
        EXPECT_LT(worst, 1e-13 * largest_magnitude(xc));
    }
}

TEST(ComplexFft, SplitsLongLengthsWithTwoFactorsOfSomeSize) {
    EXPECT_FALSE(ComplexFft(ComplexFft::kSplitFrom / 2).splits());
    EXPECT_TRUE(ComplexFft(ComplexFft::kSplitFrom).splits());
    // 100000 is 250 * 400, two factors of fair size on either side of its root, about 316.
    EXPECT_TRUE(ComplexFft(100000).splits());
    EXPECT_FALSE(ComplexFft(32771).splits());      // a prime
    EXPECT_FALSE(ComplexFft(2 * 16411).splits());  // 2 times a prime: no factor of 32 or more below the root
}

TEST(Roots, ProductsOfTwoTablesAreTheRootsOfUnity) {
    for (std::size_t order : {1u, 2u, 7u, 1000u, 65537u}) {
        const Roots roots(order);
        // The step keeps large orders to about a hundred exponents: 65537 steps by 676 and checks
        // 97 of them, while orders below 97 are checked in full.
        for (std::size_t e = 0; e < order; e += 1 + order / 97) {
            const double angle = -2.0 * kPi * static_cast<double>(e) / static_cast<double>(order);
            EXPECT_NEAR(std::abs(roots.at(e) - Complex(std::cos(angle), std::sin(angle))), 0.0, 1.5e-15) << order << " " << e;
        }
    }
}

TEST(LargestPrimeFactor, Table) {
    const struct {
        // 0 and 1 have no prime factor and answer 1, so a plan of length 1 still gets a usable
        // value.
        std::size_t n, p;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {12, 3}, {97, 97}, {1000000, 5}, {2 * 100003, 100003}, {4096, 2}};
    for (const auto &c : cases) EXPECT_EQ(largest_prime_factor(c.n), c.p) << c.n;
}

TEST(FftPlan, RealTransformsGiveAndTakeTheHermitianHalf) {
    for (std::size_t n : {1u, 2u, 3u, 4u, 6u, 8u, 10u, 12u, 67u, 128u, 134u, 200u, 211u}) {
        SCOPED_TRACE(n);
        FftPlan plan(n);
        const std::vector<Complex> wc = wobbly(n);
        std::vector<double> x(n);
        std::vector<Complex> xc(n);
        for (std::size_t j = 0; j < n; ++j) xc[j] = x[j] = wc[j].real();
        const std::vector<Complex> expected = direct_dft(xc, -1.0);
        // Integer division serves both parities: n = 8 has 5 bins, the last one Nyquist, and n =
        // 67 has 34 with no Nyquist bin.
        std::vector<Complex> half(n / 2 + 1);
        plan.forward_real(x.data(), half.data());
        const double scale = largest_magnitude(expected);
        for (std::size_t k = 0; k <= n / 2; ++k) ASSERT_NEAR(std::abs(half[k] - expected[k]), 0.0, 1e-12 * scale) << k;
        std::vector<double> back(n);
        plan.inverse_real(half.data(), back.data());
        for (std::size_t j = 0; j < n; ++j) ASSERT_NEAR(back[j], x[j], 1e-12 * largest_magnitude(xc)) << j;
    }
}

TEST(AnalyticSignal, KeepsZeroAndNyquistBinsAndDoublesThePositiveOnes) {
    for (std::size_t n : {1u, 2u, 3u, 7u, 8u, 10u, 67u, 128u, 211u}) {
        SCOPED_TRACE(n);
        std::vector<double> x(n), y(n);
        std::vector<Complex> xc(n), z(n), half;
        for (std::size_t j = 0; j < n; ++j) {
            x[j] = std::sin(0.9 * j) + 0.25 * std::cos(2.2 * j) + 0.3;
            xc[j] = x[j];
        }
        FftPlan plan(n);
        // The imaginary part goes to y, and half is handed over empty, so the callee has to size
        // it.
        analytic_signal(plan, x.data(), y.data(), half);
        for (std::size_t j = 0; j < n; ++j) z[j] = Complex(x[j], y[j]);
        const std::vector<Complex> X = direct_dft(xc, -1.0);
        const std::vector<Complex> Z = direct_dft(z, -1.0);
        const double scale = largest_magnitude(X);
        for (std::size_t k = 0; k < n; ++k) {
            Complex expected;
            // Comparing 2 * k with n, not k with n / 2, keeps odd lengths right. For n = 8, bins 0
            // and 4 are kept, 1 to 3 doubled and 5 to 7 zero. For n = 7 no bin equals Nyquist, so
            // 1 to 3 are doubled and 4 to 6 are zero.
            if (k == 0 || 2 * k == n)
                expected = X[k];
            else if (2 * k < n)
                expected = 2.0 * X[k];
            else
                expected = 0.0;
            EXPECT_NEAR(std::abs(Z[k] - expected), 0.0, 1e-12 * scale) << k;
        }
    }
}

TEST(AnalyticSignal, OfACosineOnWholeCyclesIsTheComplexExponential) {
    for (std::size_t n : {240u, 241u}) {  // Eigen's halved real transform, and its odd road
        SCOPED_TRACE(n);
        std::vector<double> x(n), y(n);
        std::vector<Complex> half;
        const double cycles = 12.0;
        // Twelve whole cycles fit either length, so the tone sits on one bin and its mirror
        // without leakage, and the sine holds right up to the ends. The product with cycles comes
        // first, which makes the division by n a floating one.
        for (std::size_t j = 0; j < n; ++j) x[j] = 1.5 * std::cos(2.0 * kPi * cycles * j / n + 0.4);
        FftPlan plan(n);
        analytic_signal(plan, x.data(), y.data(), half);
        for (std::size_t j = 0; j < n; ++j) EXPECT_NEAR(y[j], 1.5 * std::sin(2.0 * kPi * cycles * j / n + 0.4), 1e-12) << j;
    }
}

}  // namespace
}  // namespace emd::detail
