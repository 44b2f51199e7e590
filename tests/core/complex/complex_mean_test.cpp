// The two complex local means through their exported routines: algorithm 1
// (complex envelope curves on each direction: c_mean, c_mean_and_amplitude)
// and algorithm 2 (the real envelopes of the projections, turned back into
// vectors along their directions: c2_mean, c2_mean_and_amplitude). What
// both must do is one typed test over the two kinds; each kind's own cases
// and the complex stopping test follow.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "complex_records.h"
#include "emd_c.h"
#include "emd_host.h"

namespace {

using emd_test::ComplexExtrema;
using emd_test::ComplexWorkspace;
using emd_test::RealExtrema;
using emd_test::RealWorkspace;

// The tests compare this with the whole console text, so the newline belongs to it and two skipped
// lists give exactly two copies.
const std::string kWarning = "Too many extrema, interpolation may be unreliable\n";
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// The tests form a direction as k * kPi / nbphases, multiplying first. The chain test compares
// bits, so neither the digits nor the order of these operations can change freely.
const double kPi = 3.141592653589793;

// The envelopes of direction phi drawn with the exported complex pieces, as
// algorithm 1 draws them.
struct CurveEnvelopes {
    std::vector<double> upper_re, upper_im, lower_re, lower_im;
};

// The order is fixed: c_extr fills the lists, c_boundary_conditions extends them past both ends,
// and only then can the splines cover every instant of t. The return of the extension is not
// looked at, so use this only on a direction with enough extrema, as chain makes sure first.
CurveEnvelopes envelopes_on(const std::vector<double> &t, const std::vector<emd_complex> &z, double phi) {
    const int n = static_cast<int>(z.size());
    // The extension can add two extrema of a kind at each end, hence four places beyond the n
    // samples.
    ComplexExtrema ex(n + 4);
    ComplexWorkspace lm(n + 4);
    c_extr(t.data(), z.data(), phi, n, &ex.r);
    c_boundary_conditions(t.data(), z.data(), phi, n, &ex.r);
    CurveEnvelopes e{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n),
                     std::vector<double>(n)};
    // Real and imaginary parts are drawn as two separate splines over the same extremum instants.
    // The four calls share the two scratch arrays of lm, so they must run one after another.
    interpolation(e.upper_re.data(), ex.r.max_time, ex.r.max_re, ex.r.max_count, t.data(), n, lm.w.spline_d2,
                  lm.w.spline_sweep);
    interpolation(e.upper_im.data(), ex.r.max_time, ex.r.max_im, ex.r.max_count, t.data(), n, lm.w.spline_d2,
                  lm.w.spline_sweep);
    interpolation(e.lower_re.data(), ex.r.min_time, ex.r.min_re, ex.r.min_count, t.data(), n, lm.w.spline_d2,
                  lm.w.spline_sweep);
    interpolation(e.lower_im.data(), ex.r.min_time, ex.r.min_im, ex.r.min_count, t.data(), n, lm.w.spline_d2,
                  lm.w.spline_sweep);
    return e;
}

// The envelopes of a real signal drawn with the exported real pieces, as
// algorithm 2 draws those of each projection.
struct RealEnvelopes {
    std::vector<double> upper, lower;
};

// Follows the same order as envelopes_on: extract, extend, then draw. The extrema must be numerous
// enough for the extension, which chain checks before it calls this.
RealEnvelopes real_envelopes(const std::vector<double> &t, const std::vector<double> &x) {
    const int n = static_cast<int>(x.size());
    RealExtrema ex(n + 4);
    RealWorkspace lm(n + 4);
    extr(t.data(), x.data(), n, &ex.r);
    boundary_conditions(t.data(), x.data(), n, &ex.r);
    RealEnvelopes e{std::vector<double>(n), std::vector<double>(n)};
    interpolation(e.upper.data(), ex.r.max_time, ex.r.max_value, ex.r.max_count, t.data(), n, lm.w.spline_d2,
                  lm.w.spline_sweep);
    interpolation(e.lower.data(), ex.r.min_time, ex.r.min_value, ex.r.min_count, t.data(), n, lm.w.spline_d2,
                  lm.w.spline_sweep);
    return e;
}

// The projection on direction 0, where the imaginary part has no weight.
std::vector<double> real_part(const std::vector<emd_complex> &z) {
    std::vector<double> re(z.size());
    for (std::size_t j = 0; j < z.size(); ++j) re[j] = z[j].re;
    return re;
}

// What a mean should give: a return code, the mean and the amplitude.
struct Expected {
    int code = 0;
    std::vector<emd_complex> mean;
    std::vector<double> amp;
};

// Both routines of a kind on one call: the mean of the mean-only routine
// must be the mean of the one with the amplitude.
struct Result {
    // The tests expect 0 or 1 from the routines, so -1 cannot pass for a real return code.
    int code = -1;
    int code_mean_only = -1;
    std::vector<emd_complex> mean, mean_only;
    std::vector<double> amp;
};

// Algorithm 1: complex envelope curves.
struct Curves {
    using Extrema = ComplexExtrema;
    using Workspace = ComplexWorkspace;
    // Both kinds expose their routines under the same two names, so run_both and the typed tests
    // can call either one. The argument types differ only through Extrema and Workspace.
    static constexpr auto mean_and_amplitude = &c_mean_and_amplitude;
    static constexpr auto mean = &c_mean;

    // The drift 0.1 * i / n is evaluated from left to right in double, so no integer division
    // flattens it.
    static std::vector<emd_complex> signal(int n) {  // a Lissajous curve with a drift
        std::vector<emd_complex> z(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            z[i] = emd_complex{std::cos(0.9 * i) + 0.3 * std::sin(0.17 * i), std::sin(0.7 * i) + 0.1 * i / n};
        return z;
    }
    static constexpr int kOneDirectionSamples = 60;
    static constexpr double kOneDirectionStart = 2.0;
    // The imaginary part of the alternating signal of the warning tests.
    static double alternating_im(int i) { return 0.25 * (i % 3); }
    // The mean alone skips a list of exactly 30000, which the one with the
    // amplitude still draws.
    static constexpr int kMeanAloneWarnsFrom = 30000;
    // With 2^30 + 1 directions 2 * nbphases does not fit 32 bits: the sums
    // must still be divided by +2147483650.
    static std::vector<int> later_direction_counts() { return {2, 5, (1 << 30) + 1}; }
    static constexpr std::uint64_t kChainSeed = 41;

    // The midpoint of direction 0's envelope curves, and half their spread,
    // divided by twice the directions asked for.
    static Expected first_direction(const std::vector<double> &t, const std::vector<emd_complex> &z,
                                    int nbphases) {
        const CurveEnvelopes e = envelopes_on(t, z, 0.0);
        // The product is formed in double, so it stays exact where an int would overflow. The 2
        // turns the sum of two envelopes into their midpoint, and nbphases averages over the
        // directions.
        const double D = 2.0 * nbphases;
        Expected x;
        for (std::size_t j = 0; j < z.size(); ++j) {
            x.mean.push_back(emd_complex{(e.upper_re[j] + e.lower_re[j]) / D, (e.upper_im[j] + e.lower_im[j]) / D});
            // The spread is the length of the vector between the two curves. With upper (3, 4),
            // lower (0, 0) and one direction it is 5, and the amplitude is 5 / 2 = 2.5.
            const double dre = e.upper_re[j] - e.lower_re[j], dim = e.upper_im[j] - e.lower_im[j];
            x.amp.push_back(std::sqrt(dre * dre + dim * dim) / D);
        }
        return x;
    }

    // The chain of exported routines the mean is made of, direction by
    // direction in order, stopping at the first with too few extrema.
    static Expected chain(const std::vector<double> &t, const std::vector<emd_complex> &z, int nbphases) {
        const int n = static_cast<int>(z.size());
        Expected x{0, std::vector<emd_complex>(n, emd_complex{0.0, 0.0}), std::vector<double>(n, 0.0)};
        const double D = 2.0 * nbphases;
        for (int k = 0; k < nbphases; ++k) {
            // Directions cover half a turn only: the opposite direction negates the projection,
            // which merely exchanges maxima and minima.
            const double phi = k * kPi / nbphases;
            ComplexExtrema ex(n + 4);
            c_extr(t.data(), z.data(), phi, n, &ex.r);
            // This count must be taken before the extension, which changes the same counters.
            // Comparing the two tells whether anything was added.
            const int before = ex.r.min_count + ex.r.max_count;
            c_boundary_conditions(t.data(), z.data(), phi, n, &ex.r);
            // A direction fails in two ways: fewer than three extrema, or three or more from which
            // the extension could add none. The break keeps what the earlier directions have
            // summed, since a failure does not clear the output.
            if (before < 3 || ex.r.min_count + ex.r.max_count == before) {
                x.code = 1;
                break;
            }
            // envelopes_on extracts and extends again in buffers of its own; ex above serves only
            // to decide whether the direction can be drawn.
            const CurveEnvelopes e = envelopes_on(t, z, phi);
            for (int j = 0; j < n; ++j) {
                // Each direction is divided before it is added. Summing first and dividing once at
                // the end would round differently and break the comparison of bits.
                x.mean[j].re += (e.upper_re[j] + e.lower_re[j]) / D;
                x.mean[j].im += (e.upper_im[j] + e.lower_im[j]) / D;
                const double dre = e.upper_re[j] - e.lower_re[j], dim = e.upper_im[j] - e.lower_im[j];
                x.amp[j] += std::sqrt(dre * dre + dim * dim) / D;
            }
        }
        return x;
    }
};

// Algorithm 2: real envelopes of the projections.
struct Projections {
    using Extrema = RealExtrema;
    using Workspace = RealWorkspace;
    static constexpr auto mean_and_amplitude = &c2_mean_and_amplitude;
    static constexpr auto mean = &c2_mean;

    static std::vector<emd_complex> signal(int n) {  // incommensurate turns: no two projected samples tie
        std::vector<emd_complex> z(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            z[i] = emd_complex{std::cos(0.81 * i) + 0.4 * std::cos(0.237 * i + 0.3),
                               std::sin(0.67 * i) + 0.35 * std::sin(0.191 * i + 1.1)};
        return z;
    }
    static constexpr int kOneDirectionSamples = 70;
    static constexpr double kOneDirectionStart = -1.0;
    // The warning test asks for one direction, phi = 0, where the projection is the real part
    // alone, so the imaginary part can stay zero.
    static double alternating_im(int) { return 0.0; }
    static constexpr int kMeanAloneWarnsFrom = 30001;
    static std::vector<int> later_direction_counts() { return {3, (1 << 30) + 1}; }
    static constexpr std::uint64_t kChainSeed = 43;

    // The sum of the real part's envelopes along direction 0, and their
    // spread, divided by the directions asked for.
    static Expected first_direction(const std::vector<double> &t, const std::vector<emd_complex> &z,
                                    int nbphases) {
        const RealEnvelopes e = real_envelopes(t, real_part(z));
        // There is no factor 2 here, unlike algorithm 1. The squared cosines of N >= 2 evenly
        // spread directions sum to N / 2, so adding upper + lower, twice the midpoint, makes up
        // for it. With a single direction the real mean is therefore twice the midpoint.
        const double N = nbphases;
        Expected x;
        for (std::size_t j = 0; j < z.size(); ++j) {
            x.mean.push_back(emd_complex{(e.upper[j] + e.lower[j]) / N, 0.0});
            x.amp.push_back((e.upper[j] - e.lower[j]) / N);
        }
        return x;
    }

    // The expected result built from the exported real pieces: project, extract, check the count,
    // draw the envelopes, then turn each sum back into a vector. As in algorithm 1, the first
    // failing direction ends the loop and keeps the earlier sums.
    static Expected chain(const std::vector<double> &t, const std::vector<emd_complex> &z, int nbphases) {
        const int n = static_cast<int>(z.size());
        Expected x{0, std::vector<emd_complex>(n, emd_complex{0.0, 0.0}), std::vector<double>(n, 0.0)};
        const double N = nbphases;
        for (int k = 0; k < nbphases; ++k) {
            const double phi = k * kPi / nbphases;
            std::vector<double> proj(n);
            for (int j = 0; j < n; ++j) proj[j] = crealeiphi(phi, z[j]);
            RealExtrema ex(n + 4);
            extr(t.data(), proj.data(), n, &ex.r);
            // Seven extrema are needed, counted before any extension. Six give code 1 even when
            // they alternate perfectly.
            if (ex.r.min_count + ex.r.max_count < 7) {
                x.code = 1;
                break;
            }
            const RealEnvelopes e = real_envelopes(t, proj);
            // The projection is taken along the unit vector at angle -phi, so the way back uses
            // -phi too. At phi = pi/2 the projection is -im and s is -1, and the two signs cancel
            // into a positive imaginary mean.
            const double c = std::cos(-phi), s = std::sin(-phi);
            for (int j = 0; j < n; ++j) {
                // The brackets in (m * c) / N matter: another grouping can differ in the last bit,
                // which the chain test would report.
                const double m = e.upper[j] + e.lower[j];
                x.mean[j].re += (m * c) / N;
                x.mean[j].im += (m * s) / N;
                x.amp[j] += (e.upper[j] - e.lower[j]) / N;
            }
        }
        return x;
    }
};

template <class Kind>
Result run_both(const std::vector<double> &t, const std::vector<emd_complex> &z, int nbphases) {
    const int n = static_cast<int>(z.size());
    Result r;
    // The outputs start at 7 so that a routine which returns without writing them cannot pass a
    // test that expects zeros.
    r.mean.assign(n, emd_complex{7.0, 7.0});
    r.mean_only = r.mean;
    r.amp.assign(n, 7.0);
    typename Kind::Extrema ex(n + 4);
    typename Kind::Workspace lm(n + 4);
    r.code = Kind::mean_and_amplitude(t.data(), z.data(), r.mean.data(), r.amp.data(), n, nbphases, &ex.r, &lm.w);
    // The second call gets fresh lists and scratch arrays, so it cannot lean on what the first
    // call left behind. Its result must stand on its own.
    typename Kind::Extrema ex2(n + 4);
    typename Kind::Workspace lm2(n + 4);
    r.code_mean_only = Kind::mean(t.data(), z.data(), r.mean_only.data(), n, nbphases, &ex2.r, &lm2.w);
    return r;
}

void expect_all_zero(const Result &r) {
    for (std::size_t j = 0; j < r.mean.size(); ++j) {
        EXPECT_EQ(r.mean[j].re, 0.0);
        EXPECT_EQ(r.mean[j].im, 0.0);
        EXPECT_EQ(r.mean_only[j].re, 0.0);
        EXPECT_EQ(r.mean_only[j].im, 0.0);
        EXPECT_EQ(r.amp[j], 0.0);
    }
}

// An alternating real part with m minima and m - 1 maxima: the extension
// adds two of each kind at each end.
template <class Kind>
std::vector<emd_complex> alternating(int m) {
    // The two end samples are no extrema. With m = 3 there are 7 samples, minima at 1, 3, 5 and
    // maxima at 2, 4; after the extension the lists hold 7 and 6.
    const int n = 2 * m + 1;
    std::vector<emd_complex> z(n);
    for (int i = 0; i < n; ++i) z[i] = emd_complex{i % 2 ? -1.0 : 1.0, Kind::alternating_im(i)};
    return z;
}

// The fixture holds no state; it exists to carry the kind as TypeParam.
template <class Kind>
class ComplexMean : public ::testing::Test {};

// googletest calls GetName for each type of the list, so the reports show these names in place of
// the type's index.
struct KindNames {
    template <class Kind>
    static std::string GetName(int) {
        return std::is_same_v<Kind, Curves> ? "Curves" : "Projections";
    }
};

using Kinds = ::testing::Types<Curves, Projections>;
TYPED_TEST_SUITE(ComplexMean, Kinds, KindNames);

// The signal has plenty of extrema, so zeros and code 0 can come only from the direction count.
// INT_MIN guards against arithmetic on the count that would overflow.
TYPED_TEST(ComplexMean, NoDirectionLeavesEverythingZero) {
    const auto z = TypeParam::signal(40);
    const auto t = emd_test::instants(40);
    for (int nbphases : {0, -1, -3, INT_MIN}) {
        SCOPED_TRACE(nbphases);
        const Result r = run_both<TypeParam>(t, z, nbphases);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.code_mean_only, 0);
        expect_all_zero(r);
    }
}

TYPED_TEST(ComplexMean, OneDirectionIsDrawnFromTheEnvelopesOfTheRealPart) {
    const int n = TypeParam::kOneDirectionSamples;
    const auto z = TypeParam::signal(n);
    const auto t = emd_test::instants(n, TypeParam::kOneDirectionStart, 0.5);
    const Expected e = TypeParam::first_direction(t, z, 1);
    const Result r = run_both<TypeParam>(t, z, 1);
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.code_mean_only, 0);
    for (int j = 0; j < n; ++j) {
        EXPECT_EQ(r.mean[j].re, e.mean[j].re);
        EXPECT_EQ(r.mean[j].im, e.mean[j].im);
        EXPECT_EQ(r.amp[j], e.amp[j]);
        // EXPECT_EQ on doubles takes -0.0 and 0.0 as equal. Comparing bits is stricter and also
        // demands the same sign of zero from both routines.
        EXPECT_EQ(emd_test::bits(r.mean_only[j].re), emd_test::bits(r.mean[j].re));
        EXPECT_EQ(emd_test::bits(r.mean_only[j].im), emd_test::bits(r.mean[j].im));
    }
}

TYPED_TEST(ComplexMean, ALaterDirectionFailingKeepsTheEarlierSums) {
    // phi = 0 sees the alternating real part; every other direction sees
    // the steep imaginary ramp, which has no extremum.
    const int n = 24;
    // The sizes are tied to the largest direction count. There phi for k = 1 is about 2.9e-9, so
    // the ramp moves the projection by about 2.9e-9 a sample, more than the real part's swing of
    // about 2e-9. A larger swing would leave extrema in that direction, and the loop would not
    // stop at it.
    std::vector<emd_complex> z(n);
    for (int i = 0; i < n; ++i) z[i] = emd_complex{(i % 2 ? 1e-9 : -1e-9) + 1e-11 * i, double(i)};
    const auto t = emd_test::instants(n);
    // The huge count costs nothing, because direction 1 already fails and ends the loop.
    for (int nbphases : TypeParam::later_direction_counts()) {
        SCOPED_TRACE(nbphases);
        // The divisor is still the number of directions asked for, not the number drawn, so one
        // good direction of five contributes a fifth of its usual weight.
        const Expected e = TypeParam::first_direction(t, z, nbphases);
        const Result r = run_both<TypeParam>(t, z, nbphases);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.code_mean_only, 1);
        for (int j = 0; j < n; ++j) {
            EXPECT_EQ(r.mean[j].re, e.mean[j].re);
            EXPECT_EQ(r.mean[j].im, e.mean[j].im);
            EXPECT_EQ(r.mean_only[j].re, r.mean[j].re);
            EXPECT_EQ(r.amp[j], e.amp[j]);
            // The amplitude must stay positive even when divided by about 2^30. A divisor wrapped
            // to a negative int would flip its sign.
            EXPECT_GT(r.amp[j], 0.0);
        }
    }
}

TYPED_TEST(ComplexMean, WarnsPastThirtyThousandMinima) {
    // With the extension these give 29999, 30000 and 30001 minima, one value on each side of the
    // limit and the limit itself. The maxima are one fewer, so the routine with the amplitude
    // warns at most once here.
    for (int m : {29995, 29996, 29997}) {
        SCOPED_TRACE(m);
        const auto z = alternating<TypeParam>(m);
        const int n = static_cast<int>(z.size());
        const auto t = emd_test::instants(n);
        std::vector<emd_complex> mean(n);
        std::vector<double> amp(n);
        typename TypeParam::Extrema ex(n + 4);
        typename TypeParam::Workspace lm(n + 4);
        emdh_reset();
        ASSERT_EQ(TypeParam::mean_and_amplitude(t.data(), z.data(), mean.data(), amp.data(), n, 1, &ex.r, &lm.w), 0);
        EXPECT_EQ(std::string(emdh_console()), m + 4 > 30000 ? kWarning : "");
        // The console is reset between the two calls so that each text checked comes from one
        // routine. Code 0 on both shows that the warning is not a failure.
        emdh_reset();
        ASSERT_EQ(TypeParam::mean(t.data(), z.data(), mean.data(), n, 1, &ex.r, &lm.w), 0);
        // One warning for each list, of m + 4 minima and m + 3 maxima, that
        // the mean alone skips.
        std::string skipped;
        // For m = 29997 the lists hold 30001 and 30000 entries: Curves skips both and warns twice,
        // Projections only the first and warns once.
        for (const int count : {m + 4, m + 3})
            if (count >= TypeParam::kMeanAloneWarnsFrom) skipped += kWarning;
        EXPECT_EQ(std::string(emdh_console()), skipped);
    }
}

TYPED_TEST(ComplexMean, WithAmplitudeIsTheChainOfExportedRoutinesBitForBit) {
    // Uneven instants, quantized and smooth signals, divisors that are and
    // are not powers of two.
    emd_test::Lcg rng(TypeParam::kChainSeed);
    for (int trial = 0; trial < 300; ++trial) {
        // Very short signals are wanted: with three samples only one can be an extremum, so
        // failing directions are compared too.
        const int n = 3 + rng.below(150);
        std::vector<double> t(n);
        double tau = rng.uniform() * 10 - 5;
        // Every third trial has a factor of 0 and gets even steps of 0.1; in the others the step
        // varies. The 0.1 keeps the instants increasing.
        for (int i = 0; i < n; ++i) t[i] = tau += 0.1 + rng.uniform() * (trial % 3 ? 1.0 : 0.0);
        std::vector<emd_complex> z(n);
        // Small whole numbers produce many equal neighbours and so plateaus, where the rule for
        // placing an extremum matters. The smooth signals exercise the ordinary path.
        const bool quantized = trial % 2 == 0;
        for (int i = 0; i < n; ++i)
            z[i] = quantized ? emd_complex{double(rng.below(7)), double(rng.below(7))}
                             : emd_complex{std::cos(0.8 * t[i]) + 0.3 * rng.uniform(), std::sin(0.6 * t[i])};
        const int nbphases = 1 + rng.below(9);
        const Expected expected = TypeParam::chain(t, z, nbphases);
        const Result r = run_both<TypeParam>(t, z, nbphases);
        // After a failure the arrays are compared as well, which checks that the partial sums
        // agree and not just the code.
        ASSERT_EQ(r.code, expected.code) << "trial " << trial;
        ASSERT_EQ(r.code_mean_only, expected.code) << "trial " << trial;
        for (int j = 0; j < n; ++j) {
            ASSERT_EQ(emd_test::bits(r.mean[j].re), emd_test::bits(expected.mean[j].re))
                << "trial " << trial << " j " << j;
            ASSERT_EQ(emd_test::bits(r.mean[j].im), emd_test::bits(expected.mean[j].im))
                << "trial " << trial << " j " << j;
            ASSERT_EQ(emd_test::bits(r.amp[j]), emd_test::bits(expected.amp[j])) << "trial " << trial << " j " << j;
            ASSERT_EQ(emd_test::bits(r.mean_only[j].re), emd_test::bits(expected.mean[j].re)) << "trial " << trial;
        }
    }
}

// ---- Algorithm 1 only -----------------------------------------------------

TEST(CMean, SeveralDirectionsAverageTheirMidpoints) {
    const int n = 80;
    const auto z = Curves::signal(n);
    const auto t = emd_test::instants(n);
    // The divisor 6.0 below is 2 * nbphases, so the two must change together.
    const int nbphases = 3;
    std::vector<emd_complex> expected(n, emd_complex{0.0, 0.0});
    for (int k = 0; k < nbphases; ++k) {
        const CurveEnvelopes e = envelopes_on(t, z, k * kPi / nbphases);
        for (int j = 0; j < n; ++j) {
            expected[j].re += (e.upper_re[j] + e.lower_re[j]) / 6.0;
            expected[j].im += (e.upper_im[j] + e.lower_im[j]) / 6.0;
        }
    }
    const Result r = run_both<Curves>(t, z, nbphases);
    ASSERT_EQ(r.code, 0);
    for (int j = 0; j < n; ++j) {
        EXPECT_EQ(r.mean[j].re, expected[j].re);
        EXPECT_EQ(r.mean[j].im, expected[j].im);
        EXPECT_EQ(r.mean_only[j].re, expected[j].re);
    }
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The imaginary part is zero in each case.
struct TooFewCase {
    const char *name;
    std::vector<double> re;
};

class CMeanTooFew : public ::testing::TestWithParam<TooFewCase> {};

// Four directions are asked for, but the first already fails, so nothing has been summed and the
// outputs must be zero.
TEST_P(CMeanTooFew, FirstDirectionGivesOneAndZeros) {
    const auto &c = GetParam();
    const auto z = emd_test::complex_signal(c.re, std::vector<double>(c.re.size(), 0.0));
    const Result r = run_both<Curves>(emd_test::instants(static_cast<int>(z.size())), z, 4);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.code_mean_only, 1);
    expect_all_zero(r);
}

// In two_extrema the last rise ends in a plateau that never falls, leaving one maximum and one
// minimum. In one_minimum there are maxima at 1, 5 and 7 and a minimum at 6: enough for the count
// of three, so it is the extension that fails.
INSTANTIATE_TEST_SUITE_P(Table, CMeanTooFew,
                         ::testing::Values(TooFewCase{"two_extrema", {0, 1, 0, 1, 1, 1}},
                                           TooFewCase{"short", {0, 1}},
                                           // NaNs: three maxima and no minimum, which
                                           // no end of the extension can be drawn from.
                                           TooFewCase{"no_minimum", {0, 1, .5, kNaN, .5, 1, .5, kNaN, .5, 1, 0}},
                                           TooFewCase{"one_minimum", {0, 1, .5, kNaN, .5, 1, -1, 1, 0}}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(CMean, MeanAloneSkipsAListOfThirtyThousand) {
    // 29996 real minima become 30000 with the extension: c_mean warns and
    // leaves the lower envelope as the cleared workspace holds it; the
    // 29999 maxima are still drawn.
    const auto z = alternating<Curves>(29996);
    const int n = static_cast<int>(z.size());
    const auto t = emd_test::instants(n);
    // This draws both curves directly, without the limit of the mean alone. It runs before the
    // reset, so the console text checked later belongs to c_mean only.
    const CurveEnvelopes e = envelopes_on(t, z, 0.0);
    std::vector<emd_complex> mean(n);
    ComplexExtrema ex(n + 4);
    // The workspace must be new: the skipped lower envelope is read as it stands, and leftovers
    // from another call would enter the mean.
    ComplexWorkspace lm(n + 4);
    emdh_reset();
    ASSERT_EQ(c_mean(t.data(), z.data(), mean.data(), n, 1, &ex.r, &lm.w), 0);
    EXPECT_EQ(std::string(emdh_console()), kWarning);
    // The odd step visits even and odd samples in turn, so both the peaks and the troughs of the
    // alternation are checked without going through all 59993.
    for (int j = 0; j < n; j += 997) {
        // The divisor stays 2 although only the upper curve was drawn; the missing lower curve
        // counts as zero.
        EXPECT_EQ(mean[j].re, e.upper_re[j] / 2.0);
        EXPECT_EQ(mean[j].im, e.upper_im[j] / 2.0);
    }
}

// ---- Algorithm 2 only -----------------------------------------------------

TEST(C2Mean, TwoDirectionsAreTheMidpointsOfEachCoordinate) {
    const int n = 120;
    const auto z = Projections::signal(n);
    const auto t = emd_test::instants(n);
    std::vector<double> im(n);
    for (int j = 0; j < n; ++j) im[j] = z[j].im;
    // The two directions are 0 and pi/2, whose projections are the real part and the negated
    // imaginary part. Negation exchanges the upper and lower envelopes, which leaves their spread
    // unchanged and only flips the sign of their sum.
    const RealEnvelopes er = real_envelopes(t, real_part(z)), ei = real_envelopes(t, im);
    const Result r = run_both<Projections>(t, z, 2);
    ASSERT_EQ(r.code, 0);
    for (int j = 0; j < n; ++j) {
        // A tolerance is needed because kPi / 2 is rounded: its cosine is not exactly zero, so a
        // trace of each coordinate leaks into the other.
        EXPECT_NEAR(r.mean[j].re, (er.upper[j] + er.lower[j]) / 2, 1e-12);
        EXPECT_NEAR(r.mean[j].im, (ei.upper[j] + ei.lower[j]) / 2, 1e-12);
        EXPECT_NEAR(r.amp[j], ((er.upper[j] - er.lower[j]) + (ei.upper[j] - ei.lower[j])) / 2, 1e-12);
        EXPECT_EQ(emd_test::bits(r.mean_only[j].re), emd_test::bits(r.mean[j].re));
    }
}

TEST(C2Mean, SixExtremaAreTooFewHereButNotForAlgorithmOne) {
    // extr lists maxima at 1, 3, 5 and minima at 2, 4, 6.
    const std::vector<double> re{0, 1, 0, 1, 0, 1, 0, 1};
    const auto z = emd_test::complex_signal(re, std::vector<double>(re.size(), 0.0));
    const auto t = emd_test::instants(8);
    const Result r = run_both<Projections>(t, z, 1);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.code_mean_only, 1);
    for (int j = 0; j < 8; ++j) EXPECT_EQ(r.mean[j].re, 0.0);

    std::vector<emd_complex> mean(8);
    std::vector<double> amp(8);
    // Room for the 8 samples and the 4 added extrema. Algorithm 1 asks for three extrema only, so
    // the same six suffice here.
    ComplexExtrema ex(12);
    ComplexWorkspace lm(12);
    EXPECT_EQ(c_mean_and_amplitude(t.data(), z.data(), mean.data(), amp.data(), 8, 1, &ex.r, &lm.w), 0);
}

// ---- Stopping test ------------------------------------------------------

struct StopCase {
    const char *name;
    int n;
    int outside;       // samples with |mean| > threshold * amp, from the first
    double amp_inside; // amplitude of the other samples (mean 0 there)
    int iterations;
    // 1 tells the sifting to stop and 0 to go on.
    int expected;
};

class CStopSifting : public ::testing::TestWithParam<StopCase> {};

TEST_P(CStopSifting, CountsSamplesOutOfTolerance) {
    const StopCase &c = GetParam();
    std::vector<emd_complex> mean(c.n, emd_complex{0.0, 0.0});
    std::vector<double> amp(c.n, c.amp_inside);
    // |(0.3, 0.4)| = 0.5 > 0.05 * 1.
    for (int j = 0; j < c.outside; ++j) {
        mean[j] = emd_complex{0.3, 0.4};
        amp[j] = 1.0;
    }
    // The first entry is the threshold on |mean| against amp, the second the share of samples
    // allowed to exceed it. With 100 samples, 5 out is a share of 0.05 and still stops, while 6
    // out goes on.
    const double stop[2] = {0.05, 0.05};
    EXPECT_EQ(c_stop_sifting(mean.data(), amp.data(), nullptr, stop, c.n, c.iterations), c.expected);
    EXPECT_EQ(c2_stop_sifting(mean.data(), amp.data(), nullptr, stop, c.n, c.iterations), c.expected);
}

// The cases sit on the edges of each rule. At iteration 1000 the test stops even with every sample
// out, at 999 it does not. With zero mean and zero amplitude 0 > 0 is false, so no sample counts
// as out; an empty signal has none out either.
INSTANTIATE_TEST_SUITE_P(Table, CStopSifting,
                         ::testing::Values(StopCase{"five_of_a_hundred", 100, 5, 1.0, 0, 1},
                                           StopCase{"six_of_a_hundred", 100, 6, 1.0, 0, 0},
                                           StopCase{"all_out_at_999", 100, 100, 1.0, 999, 0},
                                           StopCase{"all_out_at_1000", 100, 100, 1.0, 1000, 1},
                                           StopCase{"zero_mean_zero_amp", 100, 0, 0.0, 0, 1},
                                           // With a negative amplitude a zero mean is out.
                                           StopCase{"negative_amplitude", 100, 0, -1e-300, 0, 0},
                                           StopCase{"no_sample", 0, 0, 0.0, 0, 1}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(CStopSifting, EqualMeanAndBoundIsInside) {
    // |mean| exactly threshold * amp does not count; tolerance 0 lets none out.
    const std::vector<emd_complex> mean{{0.5, 0.0}, {0.0, 0.0}};
    // 0.5, 0.25 and 1.0 are exact in binary, so |mean| and the bound are truly equal in the first
    // call. In the second the bound is 0.25, one sample of two is out, and a share of 0.5 exceeds
    // the tolerance of 0.
    const std::vector<double> amp{1.0, 1.0};
    const double at_bound[2] = {0.5, 0.0};
    EXPECT_EQ(c_stop_sifting(mean.data(), amp.data(), nullptr, at_bound, 2, 0), 1);
    const double below[2] = {0.25, 0.0};
    EXPECT_EQ(c_stop_sifting(mean.data(), amp.data(), nullptr, below, 2, 0), 0);
}

// Comparing addresses shows that both exported names lead to one function, which equal results
// alone could not prove.
TEST(CStopSifting, SecondNameIsTheSameRoutine) {
    EXPECT_EQ(reinterpret_cast<void *>(&c2_stop_sifting), reinterpret_cast<void *>(&c_stop_sifting));
}

}  // namespace
