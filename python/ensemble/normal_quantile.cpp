/*
 * Maps a probability to the standard normal value that has that probability below it. The middle
 * of the range needs one ratio of polynomials; the tails first pass through the logarithm defined
 * here, then use one of two other ratios. The noise generators call it once per deviate, with
 * arguments strictly between 0 and 1.
 */
#include "ensemble/normal_quantile.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace emd::detail {

// Needs a positive, finite, normal x: the sign bit is masked off, and zero or subnormals get no
// special handling.
double portable_log(double x) noexcept {
    // x = m * 2^e with m in [sqrt(1/2), sqrt(2)), read from the bits.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    int e = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    bits = (bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL;
    double m = 0.0;
    std::memcpy(&m, &bits, sizeof m);
    // Halving m keeps it near 1, so s stays small. For x = 0.1, m = 1.6 and e = -4 become 0.8 and
    // -3.
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++e;
    }
    // log m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172: the odd series
    // to s^25 leaves a term below 1e-19 relative.
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double sum = 1.0 / 25.0;
    // Horner's rule from 1/25 down to 1/3; the series' leading 1 is left out because f carries it
    // below.
    for (int k = 23; k >= 3; k -= 2) sum = sum * s2 + 1.0 / static_cast<double>(k);
    const double f = m - 1.0;
    // 2s = f - s f, so log m = f - s (f - s2 * 2 * sum): the leading term exact.
    const double log_m = f - s * (f - 2.0 * s2 * sum);
    // ln 2 in two parts: the high part times any exponent is exact.
    const double ln2_hi = 6.93147180369123816490e-01;
    const double ln2_lo = 1.90821492927058770002e-10;
    const double de = static_cast<double>(e);
    return de * ln2_hi + (log_m + de * ln2_lo);
}

double normal_quantile(double p) noexcept {
    const double q = p - 0.5;
    // Here p lies in 0.075 to 0.925, and r = 0.425^2 - q^2 stays within 0 to 0.180625.
    if (q >= -0.425 && q <= 0.425) {
        const double r = 0.180625 - q * q;
        const double num =
            (((((((2.5090809287301226727e+3 * r + 3.3430575583588128105e+4) * r + 6.7265770927008700853e+4) * r +
                 4.5921953931549871457e+4) * r + 1.3731693765509461125e+4) * r + 1.9715909503065514427e+3) * r +
              1.3314166789178437745e+2) * r + 3.3871328727963666080e+0);
        const double den =
            (((((((5.2264952788528545610e+3 * r + 2.8729085735721942674e+4) * r + 3.9307895800092710610e+4) * r +
                 2.1213794301586595867e+4) * r + 5.3941960214247511077e+3) * r + 6.8718700749205790830e+2) * r +
              4.2313330701600911252e+1) * r + 1.0);
        return q * num / den;
    }
    // Both tails use the smaller tail probability, so one fit serves both. For p = 0.975, r is
    // 0.025, then about 1.92 after the root, and the result is about 1.96.
    double r = q < 0.0 ? p : 1.0 - p;
    r = std::sqrt(-portable_log(r));
    double value = 0.0;
    // The limit 5 corresponds to a tail of e^-25, about 1.4e-11. The smallest uniform deviate,
    // 2^-53, gives r near 6.06 and takes the other branch.
    if (r <= 5.0) {
        r -= 1.6;
        const double num =
            (((((((7.74545014278341407640e-4 * r + 2.27238449892691845833e-2) * r + 2.41780725177450611770e-1) * r +
                 1.27045825245236838258e+0) * r + 3.64784832476320460504e+0) * r + 5.76949722146069140550e+0) * r +
              4.63033784615654529590e+0) * r + 1.42343711074968357734e+0);
        const double den =
            (((((((1.05075007164441684324e-9 * r + 5.47593808499534494600e-4) * r + 1.51986665636164571966e-2) * r +
                 1.48103976427480074590e-1) * r + 6.89767334985100004550e-1) * r + 1.67638483018380384940e+0) * r +
              2.05319162663775882187e+0) * r + 1.0);
        value = num / den;
    } else {
        r -= 5.0;
        const double num =
            (((((((2.01033439929228813265e-7 * r + 2.71155556874348757815e-5) * r + 1.24266094738807843860e-3) * r +
                 2.65321895265761230930e-2) * r + 2.96560571828504891230e-1) * r + 1.78482653991729133580e+0) * r +
              5.46378491116411436990e+0) * r + 6.65790464350110377720e+0);
        const double den =
            (((((((2.04426310338993978564e-15 * r + 1.42151175831644588870e-7) * r + 1.84631831751005468180e-5) * r +
                 7.86869131145613259100e-4) * r + 1.48753612908506148525e-2) * r + 1.36929880922735805310e-1) * r +
              5.99832206555887937690e-1) * r + 1.0);
        value = num / den;
    }
    return q < 0.0 ? -value : value;
}

}  // namespace emd::detail
