// The ensembles' noise: pinned values for a seed, samples that depend on
// (seed, realisation, sample) alone, the normal quantile against the normal
// distribution function, and the moments of a long draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ensemble/noise.h"
#include "ensemble/normal_quantile.h"

using namespace emd::detail;

namespace {

// Gives the bit pattern of a double, so that equality means the same bits: 0.0 and -0.0 differ
// here although == calls them equal.
std::uint64_t bits(double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Reference values: these bits are what every build of the library draws,
// on every platform; a change here changes every ensemble result.
TEST(Noise, ReferenceValues) {
    struct Case { std::uint64_t seed, realisation; std::size_t sample; std::uint64_t real_bits, complex_bits; };
    // Each row pins one real sample and the imaginary part of one complex sample; the decimals
    // beside them are the same two values.
    const Case cases[] = {
        {0ULL, 0, 0, 0x40007e3609f702e2ULL, 0xbfdff39637b8d75eULL},  // 2.0616265085703711, -0.49924235765080549
        {0ULL, 0, 3, 0xbfece0d05ef99332ULL, 0xbfe358618ff05094ULL},  // -0.90244310903344727, -0.60453870881112204
        {20261222ULL, 3, 5, 0xbfa4df87aa11c72aULL, 0x3fb60d3a9307d504ULL},  // -0.040767898092680291, 0.086139355560437336
        {9007199254740992ULL, 99, 1000, 0xbff07286344426deULL, 0xbfda299eaae58c42ULL},  // -1.0279600183152335, -0.40879027070167606
    };
    for (const Case &c : cases) {
        // The shortest draws that still contain the sample. For sample 3, w has 4 doubles and z
        // has 8, and the imaginary part checked is z[7].
        std::vector<double> w(c.sample + 1), z(2 * (c.sample + 1));
        real_noise(c.seed, c.realisation, w.size(), w.data());
        complex_noise(c.seed, c.realisation, c.sample + 1, z.data());
        EXPECT_EQ(bits(w[c.sample]), c.real_bits) << c.seed << " " << c.realisation << " " << c.sample;
        EXPECT_EQ(bits(z[2 * c.sample + 1]), c.complex_bits) << c.seed << " " << c.realisation << " " << c.sample;
    }
}

// The second draw changes only the length, the third only the realisation and the fourth only the
// seed, so a failure tells which of them is mishandled.
TEST(Noise, ASampleDependsOnSeedRealisationAndIndexAlone) {
    std::vector<double> long_draw(1003), short_draw(6), other(1003), other_seed(1003);
    real_noise(7, 5, long_draw.size(), long_draw.data());
    real_noise(7, 5, short_draw.size(), short_draw.data());
    real_noise(7, 6, other.size(), other.data());
    real_noise(8, 5, other_seed.size(), other_seed.data());
    // A short draw must be a prefix of a longer one: these 6 samples equal the first 6 of 1003.
    for (std::size_t i = 0; i < short_draw.size(); ++i) EXPECT_EQ(bits(short_draw[i]), bits(long_draw[i])) << i;
    int same_realisation = 0, same_seed = 0;
    for (std::size_t i = 0; i < long_draw.size(); ++i) {
        // Each comparison adds 0 or 1, so the sums count positions where two draws coincide
        // exactly; not one of the 1003 may.
        same_realisation += long_draw[i] == other[i];
        same_seed += long_draw[i] == other_seed[i];
    }
    EXPECT_EQ(same_realisation, 0);
    EXPECT_EQ(same_seed, 0);

    std::vector<double> z_long(2 * 9), z_short(2 * 3);
    complex_noise(7, 5, 9, z_long.data());
    complex_noise(7, 5, 3, z_short.data());
    // The same prefix rule for complex noise, over both parts: 3 samples are 6 doubles.
    for (std::size_t i = 0; i < z_short.size(); ++i) EXPECT_EQ(bits(z_short[i]), bits(z_long[i])) << i;
}

// The seed is fixed, so the estimates are the same on each run and the test cannot fail by chance
// now and then.
TEST(Noise, MomentsOfALongDraw) {
    const std::size_t n = 200000;
    std::vector<double> w(n), z(2 * n);
    real_noise(1, 0, n, w.data());
    complex_noise(1, 0, n, z.data());
    double mean = 0, square = 0, fourth = 0, re2 = 0, im2 = 0, cross = 0;
    for (std::size_t i = 0; i < n; ++i) {
        mean += w[i];
        square += w[i] * w[i];
        fourth += w[i] * w[i] * w[i] * w[i];
        re2 += z[2 * i] * z[2 * i];
        im2 += z[2 * i + 1] * z[2 * i + 1];
        cross += z[2 * i] * z[2 * i + 1];
    }
    const double m = static_cast<double>(n);
    // Five standard errors of each estimate.
    EXPECT_NEAR(mean / m, 0.0, 5 / std::sqrt(m));
    // The square of a standard normal has variance 2, so with 200000 samples the tolerance is 5 *
    // sqrt(2 / 200000), about 0.016.
    EXPECT_NEAR(square / m, 1.0, 5 * std::sqrt(2 / m));
    // The fourth moment is 3 and the eighth 105, so the variance of the fourth power is 105 - 9 =
    // 96.
    EXPECT_NEAR(fourth / m, 3.0, 5 * std::sqrt(96 / m));
    // Each part of the complex noise has variance 0.5, so that the mean of |z|^2 is 1. The square
    // of such a part has variance 2 * 0.5^2 = 0.5.
    EXPECT_NEAR(re2 / m, 0.5, 5 * std::sqrt(0.5 / m));
    EXPECT_NEAR(im2 / m, 0.5, 5 * std::sqrt(0.5 / m));
    // For independent parts the product has mean 0 and variance 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(cross / m, 0.0, 5 * std::sqrt(0.25 / m));
}

TEST(NormalQuantile, InvertsTheNormalDistribution) {
    // Known quantiles, then P(Z <= q(p)) = p across the range, tails included.
    EXPECT_NEAR(normal_quantile(0.975), 1.959963984540054, 1e-15);
    // A tolerance of zero asks for exactly 0 at the median.
    EXPECT_NEAR(normal_quantile(0.5), 0.0, 0.0);
    EXPECT_NEAR(normal_quantile(1e-10), -6.361340902404056, 1e-13);
    std::vector<double> ps;
    // Starts at 2^-53 and grows by a constant factor, so the far lower tail is sampled as densely
    // as the middle; the even steps below then cover the upper half.
    for (double p = 1.1102230246251565e-16; p < 0.5; p *= 1.37) ps.push_back(p);
    for (double p = 0.01; p < 1.0; p += 0.01) ps.push_back(p);
    for (double p : ps) {
        const double z = normal_quantile(p);
        // erfc keeps its relative precision deep in the lower tail, where 0.5 * (1 + erf) would
        // cancel to a few digits or to zero.
        const double cdf = 0.5 * std::erfc(-z / std::sqrt(2.0));
        // The slope of the distribution function bounds what rounding of z costs.
        const double density = std::exp(-0.5 * z * z) / std::sqrt(2 * M_PI);
        // The first term is a relative error in p; the second is a relative error of 4e-16 in z,
        // carried over to p by the slope.
        EXPECT_NEAR(cdf, p, 1e-14 * p + 4e-16 * std::fabs(z) * density) << p;
    }
    // Where 1 - p is exact, the quantile is odd to the bit.
    for (int k = 1; k < 2048; k += 7) {
        // With a denominator of 4096, both p and 1 - p are exact doubles: k = 8 gives 8/4096 and
        // 4088/4096. Any difference would thus come from the quantile itself.
        const double p = k / 4096.0;
        EXPECT_EQ(normal_quantile(1.0 - p), -normal_quantile(p)) << p;
    }
}

TEST(NormalQuantile, LogarithmWithinAFewUnitsInTheLastPlace) {
    for (double x : {1.0, 2.0, 0.5, 1e-300, 2.2250738585072014e-308, 1.4142135623730951, 0.70710678118654746,
                     1.1102230246251565e-16, 0.9999999999999999, 1.0000000000000002, 3.0, 10.0, 1e300}) {
        const double expected = std::log(x);
        // nextafter minus the value is one unit in the last place, and the tolerance is four of
        // them: for x = 1e300 the logarithm is about 690.8 and the tolerance about 4.5e-13. The
        // added 1e-300 matters at x = 1, where the expected value is 0.
        EXPECT_NEAR(portable_log(x), expected, 4 * std::nextafter(std::fabs(expected), INFINITY) -
                                                   4 * std::fabs(expected) + 1e-300)
            << x;
    }
    for (double x = 1e-17; x < 1.0; x *= 1.0137) {
        const double expected = std::log(x);
        // Both terms shrink with the logarithm as x nears 1, so the check stays a relative one
        // there.
        ASSERT_NEAR(portable_log(x), expected, 3e-16 * std::fabs(expected) + 3e-16 * std::fabs(x - 1)) << x;
    }
}

}  // namespace
