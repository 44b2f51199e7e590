// Algorithm 2: the real envelopes of the projections, turned back into
// vectors along their directions.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "complex_records.h"
#include "emd_c.h"
#include "emd_host.h"

namespace {

using emd_test::RealExtrema;
using emd_test::RealWorkspace;

// Checks the two Algorithm 2 routines, with and without amplitude, against envelopes assembled
// from the exported real pieces. The expected side goes from a projected signal through its
// extrema, their extension and the spline to an upper and a lower envelope. The tested side runs
// both routines on the same input with separate buffers and gathers their codes and outputs. The
// tests then compare the two sides for no direction, one, two and many, for directions with too
// few extrema, and for the warning on long lists.
struct Envelopes {
    std::vector<double> upper, lower;
};

// The envelopes of a real signal drawn with the exported real pieces.
Envelopes real_envelopes(const std::vector<double> &t, const std::vector<double> &x) {
    const int n = static_cast<int>(x.size());
    // The extension adds up to two entries at each end of a list, hence the four spare slots.
    RealExtrema ex(n + 4);
    RealWorkspace lm(n + 4);
    extr(t.data(), x.data(), n, &ex.r);
    // Must come between the other two steps: it extends the lists extr has just filled, and the
    // spline runs through the extended entries.
    boundary_conditions(t.data(), x.data(), n, &ex.r);
    Envelopes e{std::vector<double>(n), std::vector<double>(n)};
    interpolation(e.upper.data(), ex.r.max_time, ex.r.max_value, ex.r.max_count, t.data(), n, lm.w.spline_d2,
                  lm.w.spline_sweep);
    interpolation(e.lower.data(), ex.r.min_time, ex.r.min_value, ex.r.min_count, t.data(), n, lm.w.spline_d2,
                  lm.w.spline_sweep);
    return e;
}

struct Result {
    // The routines are expected to return 0 or 1, so -1 marks a call that never reported.
    int code = -1, code_mean_only = -1;
    std::vector<emd_complex> mean, mean_only;
    std::vector<double> amp;
};

Result run_both(const std::vector<double> &t, const std::vector<emd_complex> &z, int nbphases) {
    const int n = static_cast<int>(z.size());
    Result r;
    // Filled with 7 so that an output the routine fails to clear shows up as nonzero.
    r.mean.assign(n, emd_complex{7.0, 7.0});
    r.mean_only = r.mean;
    r.amp.assign(n, 7.0);
    RealExtrema ex(n + 4);
    RealWorkspace lm(n + 4);
    r.code = c2_mean_and_amplitude(t.data(), z.data(), r.mean.data(), r.amp.data(), n, nbphases, &ex.r, &lm.w);
    // Fresh buffers keep the second call from leaning on anything the first one left behind.
    RealExtrema ex2(n + 4);
    RealWorkspace lm2(n + 4);
    r.code_mean_only = c2_mean(t.data(), z.data(), r.mean_only.data(), n, nbphases, &ex2.r, &lm2.w);
    return r;
}

// Incommensurate turns, so that no two projected samples tie.
std::vector<emd_complex> wobble(int n) {
    std::vector<emd_complex> z(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        z[i] = emd_complex{std::cos(0.81 * i) + 0.4 * std::cos(0.237 * i + 0.3),
                           std::sin(0.67 * i) + 0.35 * std::sin(0.191 * i + 1.1)};
    return z;
}

TEST(C2Mean, NoDirectionLeavesEverythingZero) {
    const auto z = wobble(40);
    const auto t = emd_test::instants(40);
    for (int nbphases : {0, -3, INT_MIN}) {
        const Result r = run_both(t, z, nbphases);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.code_mean_only, 0);
        for (std::size_t j = 0; j < z.size(); ++j) {
            EXPECT_EQ(r.mean[j].re, 0.0);
            EXPECT_EQ(r.mean[j].im, 0.0);
            EXPECT_EQ(r.mean_only[j].re, 0.0);
            EXPECT_EQ(r.amp[j], 0.0);
        }
    }
}

TEST(C2Mean, OneDirectionIsTheSumAndSpreadOfTheRealPartsEnvelopes) {
    const int n = 70;
    const auto z = wobble(n);
    const auto t = emd_test::instants(n, -1.0, 0.5);
    std::vector<double> re(n);
    for (int j = 0; j < n; ++j) re[j] = z[j].re;
    const Envelopes e = real_envelopes(t, re);
    // One direction means phi = 0 and a division by 1, so the mean is the plain sum of the
    // envelopes, not their midpoint.
    const Result r = run_both(t, z, 1);
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.code_mean_only, 0);
    for (int j = 0; j < n; ++j) {
        EXPECT_EQ(r.mean[j].re, e.upper[j] + e.lower[j]);
        EXPECT_EQ(r.mean[j].im, 0.0);
        EXPECT_EQ(r.amp[j], e.upper[j] - e.lower[j]);
        EXPECT_EQ(emd_test::bits(r.mean_only[j].re), emd_test::bits(r.mean[j].re));
        EXPECT_EQ(emd_test::bits(r.mean_only[j].im), emd_test::bits(r.mean[j].im));
    }
}

TEST(C2Mean, TwoDirectionsAreTheMidpointsOfEachCoordinate) {
    const int n = 120;
    const auto z = wobble(n);
    const auto t = emd_test::instants(n);
    std::vector<double> re(n), im(n);
    for (int j = 0; j < n; ++j) {
        re[j] = z[j].re;
        im[j] = z[j].im;
    }
    const Envelopes er = real_envelopes(t, re), ei = real_envelopes(t, im);
    const Result r = run_both(t, z, 2);
    ASSERT_EQ(r.code, 0);
    for (int j = 0; j < n; ++j) {
        // The second direction is a rounded pi/2 whose cosine is about 6e-17 instead of 0, so
        // these comparisons need a tolerance.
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
    const Result r = run_both(t, z, 1);
    // Three maxima and three minima make six, one short of the seven this algorithm asks for. The
    // first direction already fails, so nothing is added to the cleared mean.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.code_mean_only, 1);
    for (int j = 0; j < 8; ++j) EXPECT_EQ(r.mean[j].re, 0.0);

    std::vector<emd_complex> mean(8);
    std::vector<double> amp(8);
    emd_test::ComplexExtrema ex(12);
    emd_test::ComplexWorkspace lm(12);
    EXPECT_EQ(c_mean_and_amplitude(t.data(), z.data(), mean.data(), amp.data(), 8, 1, &ex.r, &lm.w), 0);
}

TEST(C2Mean, ALaterDirectionFailingKeepsTheEarlierSumsOverNbphases) {
    // phi = 0 sees the alternating real part, later directions the steep
    // ramp of the imaginary part.
    const int n = 24;
    std::vector<emd_complex> z(n);
    std::vector<double> re(n);
    for (int i = 0; i < n; ++i) {
        // Neighbouring samples differ by about 2e-9, which gives phi = 0 plenty of extrema.
        re[i] = (i % 2 ? 1e-9 : -1e-9) + 1e-11 * i;
        z[i] = emd_complex{re[i], double(i)};
    }
    const auto t = emd_test::instants(n);
    const Envelopes e = real_envelopes(t, re);
    // With 2^30 + 1 directions the second angle is about 2.9e-9, so the ramp moves the projection
    // by that much per sample. This outweighs the 2e-9 alternation, the projection is monotonic,
    // and the loop ends there instead of running a billion times.
    for (int nbphases : {3, (1 << 30) + 1}) {
        SCOPED_TRACE(nbphases);
        const double N = nbphases;
        const Result r = run_both(t, z, nbphases);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.code_mean_only, 1);
        for (int j = 0; j < n; ++j) {
            // The one completed direction is still divided by the full number of directions, not
            // by the number completed.
            EXPECT_EQ(r.mean[j].re, (e.upper[j] + e.lower[j]) / N);
            EXPECT_EQ(r.amp[j], (e.upper[j] - e.lower[j]) / N);
        }
    }
}

TEST(C2Mean, WarnsPastThirtyThousandMinima) {
    const std::string warning = "Too many extrema, interpolation may be unreliable\n";
    // The minima are the m odd samples, and the extension adds four: 29996 gives exactly 30000 and
    // no warning, 29997 gives 30001 and one. The maxima are one fewer, so they stay at 30000 and
    // the minima alone trigger it.
    for (int m : {29996, 29997}) {
        SCOPED_TRACE(m);
        const int n = 2 * m + 1;
        std::vector<emd_complex> z(n);
        for (int i = 0; i < n; ++i) z[i] = emd_complex{i % 2 ? -1.0 : 1.0, 0.0};
        const auto t = emd_test::instants(n);
        std::vector<emd_complex> mean(n);
        std::vector<double> amp(n);
        RealExtrema ex(n + 4);
        RealWorkspace lm(n + 4);
        // Empties the console, so that each routine is judged on its own output.
        emdh_reset();
        ASSERT_EQ(c2_mean_and_amplitude(t.data(), z.data(), mean.data(), amp.data(), n, 1, &ex.r, &lm.w), 0);
        EXPECT_EQ(std::string(emdh_console()), m + 4 > 30000 ? warning : "");
        emdh_reset();
        ASSERT_EQ(c2_mean(t.data(), z.data(), mean.data(), n, 1, &ex.r, &lm.w), 0);
        EXPECT_EQ(std::string(emdh_console()), m + 4 > 30000 ? warning : "");
    }
}

}  // namespace

namespace {

TEST(C2Mean, WithAmplitudeIsTheChainOfExportedRoutinesBitForBit) {
    emd_test::Lcg rng(43);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = 3 + rng.below(150);
        std::vector<double> t(n);
        double tau = rng.uniform() * 10 - 5;
        // Every third trial has even steps of 0.1, the others uneven ones. The step is never below
        // 0.1, so the instants keep increasing.
        for (int i = 0; i < n; ++i) t[i] = tau += 0.1 + rng.uniform() * (trial % 3 ? 1.0 : 0.0);
        std::vector<emd_complex> z(n);
        // Small integer coordinates produce ties and flat stretches, which the smooth signals of
        // the other trials hardly reach.
        const bool quantized = trial % 2 == 0;
        for (int i = 0; i < n; ++i)
            z[i] = quantized ? emd_complex{double(rng.below(7)), double(rng.below(7))}
                             : emd_complex{std::cos(0.8 * t[i]) + 0.3 * rng.uniform(), std::sin(0.6 * t[i])};
        const int nbphases = 1 + rng.below(9);
        const double N = nbphases;
        std::vector<emd_complex> expected(n, emd_complex{0.0, 0.0});
        std::vector<double> expected_amp(n, 0.0);
        int expected_code = 0;
        for (int k = 0; k < nbphases; ++k) {
            // The order of operations matters here: multiplying before dividing fixes the rounding
            // of the angle, and the results are compared bit for bit.
            const double phi = k * 3.141592653589793 / nbphases;
            std::vector<double> proj(n);
            for (int j = 0; j < n; ++j) proj[j] = crealeiphi(phi, z[j]);
            RealExtrema ex(n + 4);
            extr(t.data(), proj.data(), n, &ex.r);
            // Counted before the extension, which would add entries that are not real extrema.
            // Leaving the loop keeps the sums of the earlier directions as the expected output.
            if (ex.r.min_count + ex.r.max_count < 7) {
                expected_code = 1;
                break;
            }
            const Envelopes e = real_envelopes(t, proj);
            const double c = std::cos(-phi), s = std::sin(-phi);
            for (int j = 0; j < n; ++j) {
                const double m = e.upper[j] + e.lower[j];
                // Each term is divided before it is added. Dividing the finished sum once would
                // round differently and break the bitwise match.
                expected[j].re += (m * c) / N;
                expected[j].im += (m * s) / N;
                expected_amp[j] += (e.upper[j] - e.lower[j]) / N;
            }
        }
        const Result r = run_both(t, z, nbphases);
        ASSERT_EQ(r.code, expected_code) << "trial " << trial;
        ASSERT_EQ(r.code_mean_only, expected_code) << "trial " << trial;
        for (int j = 0; j < n; ++j) {
            // Comparing bits also tells -0 from 0, which an ordinary equality would let pass.
            ASSERT_EQ(emd_test::bits(r.mean[j].re), emd_test::bits(expected[j].re)) << "trial " << trial << " j " << j;
            ASSERT_EQ(emd_test::bits(r.mean[j].im), emd_test::bits(expected[j].im)) << "trial " << trial << " j " << j;
            ASSERT_EQ(emd_test::bits(r.amp[j]), emd_test::bits(expected_amp[j])) << "trial " << trial << " j " << j;
            ASSERT_EQ(emd_test::bits(r.mean_only[j].re), emd_test::bits(expected[j].re)) << "trial " << trial;
        }
    }
}

}  // namespace
