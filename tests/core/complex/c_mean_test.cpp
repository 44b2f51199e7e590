// Algorithm 1 (complex envelope curves) and the complex stopping test.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "complex_records.h"
#include "emd_c.h"
#include "emd_host.h"

namespace {

using emd_test::ComplexExtrema;
using emd_test::ComplexWorkspace;

// Checks c_mean and c_mean_and_amplitude, which average the midpoints of upper and lower envelope
// curves over nbphases directions, and c_stop_sifting, which decides whether sifting may end.
// Expected means are rebuilt from c_extr, c_boundary_conditions and interpolation, one direction
// at a time, and compared exactly or bit for bit. Further tests cover directions with too few
// extrema, the warning about long lists and the limits of the stopping test. Tests that read the
// console call emdh_reset first, so that it shows only the call under test.
const std::string kWarning = "Too many extrema, interpolation may be unreliable\n";
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The envelopes of direction phi drawn with the exported pieces, as the
// mean routines draw them.
struct Envelopes {
    // One value per sample: the upper curve runs through the maxima of the projection, the lower
    // one through its minima.
    std::vector<double> upper_re, upper_im, lower_re, lower_im;
};

// The order matters: c_extr fills the lists, c_boundary_conditions extends them in place, and
// interpolation then reads them with the grown counts. Nothing here checks that the direction has
// enough extrema, so callers must pass only directions that do.
Envelopes envelopes_on(const std::vector<double> &t, const std::vector<emd_complex> &z, double phi) {
    const int n = static_cast<int>(z.size());
    ComplexExtrema ex(n + 4);
    ComplexWorkspace lm(n + 4);
    c_extr(t.data(), z.data(), phi, n, &ex.r);
    c_boundary_conditions(t.data(), z.data(), phi, n, &ex.r);
    Envelopes e{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
    // The real and imaginary curves share the knot times of their extrema, so together they pass
    // through the complex samples there. The four calls reuse the same two scratch arrays, which
    // works because they run one after another and each result has its own vector.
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

// Both routines of algorithm 1 on one call: the mean of c_mean must be the
// mean of c_mean_and_amplitude.
struct Result {
    int code = -1;
    int code_mean_only = -1;
    std::vector<emd_complex> mean, mean_only;
    std::vector<double> amp;
};

Result run_both(const std::vector<double> &t, const std::vector<emd_complex> &z, int nbphases) {
    const int n = static_cast<int>(z.size());
    Result r;
    // The outputs start at 7, so a routine that adds to them without clearing them first gives a
    // wrong result.
    r.mean.assign(n, emd_complex{7.0, 7.0});
    r.mean_only = r.mean;
    r.amp.assign(n, 7.0);
    ComplexExtrema ex(n + 4);
    ComplexWorkspace lm(n + 4);
    r.code = c_mean_and_amplitude(t.data(), z.data(), r.mean.data(), r.amp.data(), n, nbphases, &ex.r, &lm.w);
    // The second routine gets records of its own, so it cannot profit from what the first one left
    // behind.
    ComplexExtrema ex2(n + 4);
    ComplexWorkspace lm2(n + 4);
    r.code_mean_only = c_mean(t.data(), z.data(), r.mean_only.data(), n, nbphases, &ex2.r, &lm2.w);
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

std::vector<emd_complex> lissajous(int n) {
    // The main terms have periods of about 7 and 9 samples, which gives many extrema even in short
    // signals; the slow terms keep the cycles from repeating exactly.
    std::vector<emd_complex> z(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        z[i] = emd_complex{std::cos(0.9 * i) + 0.3 * std::sin(0.17 * i), std::sin(0.7 * i) + 0.1 * i / n};
    return z;
}

TEST(CMean, NoDirectionLeavesEverythingZero) {
    const auto z = lissajous(40);
    const auto t = emd_test::instants(40);
    // A count of zero or less means no direction is tried: the status is 0, not the 1 of a failed
    // direction, and the outputs are still cleared. INT_MIN is included because doubling it does
    // not fit an int.
    for (int nbphases : {0, -1, INT_MIN}) {
        SCOPED_TRACE(nbphases);
        const Result r = run_both(t, z, nbphases);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.code_mean_only, 0);
        expect_all_zero(r);
    }
}

TEST(CMean, OneDirectionIsTheMidpointOfTheEnvelopesOfTheRealPart) {
    const int n = 60;
    const auto z = lissajous(n);
    const auto t = emd_test::instants(n, 2.0, 0.5);
    const Envelopes e = envelopes_on(t, z, 0.0);
    const Result r = run_both(t, z, 1);
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.code_mean_only, 0);
    for (int j = 0; j < n; ++j) {
        EXPECT_EQ(r.mean[j].re, (e.upper_re[j] + e.lower_re[j]) / 2.0);
        EXPECT_EQ(r.mean[j].im, (e.upper_im[j] + e.lower_im[j]) / 2.0);
        const double dre = e.upper_re[j] - e.lower_re[j], dim = e.upper_im[j] - e.lower_im[j];
        // The amplitude is half the distance between the two envelope points in the complex plane:
        // differences of 3 and 4 give 5 / 2 = 2.5.
        EXPECT_EQ(r.amp[j], std::sqrt(dre * dre + dim * dim) / 2.0);
        // Comparing bits also tells -0.0 from 0.0, which EXPECT_EQ on doubles does not.
        EXPECT_EQ(emd_test::bits(r.mean_only[j].re), emd_test::bits(r.mean[j].re));
        EXPECT_EQ(emd_test::bits(r.mean_only[j].im), emd_test::bits(r.mean[j].im));
    }
}

TEST(CMean, SeveralDirectionsAverageTheirMidpoints) {
    const int n = 80;
    const auto z = lissajous(n);
    const auto t = emd_test::instants(n);
    const int nbphases = 3;
    std::vector<emd_complex> expected(n, emd_complex{0.0, 0.0});
    for (int k = 0; k < nbphases; ++k) {
        // The product comes before the division, as in the routines under test; another order
        // could round to a neighbouring angle and change the last bits.
        const Envelopes e = envelopes_on(t, z, k * 3.141592653589793 / nbphases);
        for (int j = 0; j < n; ++j) {
            // Each direction's sum is divided by 2 * 3 = 6 before it is added. Dividing the total
            // once at the end could round differently and break the exact comparison below.
            expected[j].re += (e.upper_re[j] + e.lower_re[j]) / 6.0;
            expected[j].im += (e.upper_im[j] + e.lower_im[j]) / 6.0;
        }
    }
    const Result r = run_both(t, z, nbphases);
    ASSERT_EQ(r.code, 0);
    for (int j = 0; j < n; ++j) {
        EXPECT_EQ(r.mean[j].re, expected[j].re);
        EXPECT_EQ(r.mean[j].im, expected[j].im);
        EXPECT_EQ(r.mean_only[j].re, expected[j].re);
    }
}

struct TooFewCase {
    const char *name;
    std::vector<double> re;
};

class CMeanTooFew : public ::testing::TestWithParam<TooFewCase> {};

// The imaginary part is zero, so direction 0 sees the listed values themselves. It fails before
// anything is summed, which is why the outputs must be zero and not a partial mean.
TEST_P(CMeanTooFew, FirstDirectionGivesOneAndZeros) {
    const auto &c = GetParam();
    const auto z = emd_test::complex_signal(c.re, std::vector<double>(c.re.size(), 0.0));
    const Result r = run_both(emd_test::instants(static_cast<int>(z.size())), z, 4);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.code_mean_only, 1);
    expect_all_zero(r);
}

// The first case has a maximum at 1 and a minimum at 2, since its final plateau touches the end:
// two extrema are too few. The last has maxima at 1, 5 and 7 but a single minimum at 6, so even
// four extrema give status 1 when one kind is too scarce.
INSTANTIATE_TEST_SUITE_P(Table, CMeanTooFew,
                         ::testing::Values(TooFewCase{"two_extrema", {0, 1, 0, 1, 1, 1}},
                                           TooFewCase{"short", {0, 1}},
                                           // NaNs: three maxima and no minimum, which
                                           // no end of the extension can be drawn from.
                                           TooFewCase{"no_minimum", {0, 1, .5, kNaN, .5, 1, .5, kNaN, .5, 1, 0}},
                                           TooFewCase{"one_minimum", {0, 1, .5, kNaN, .5, 1, -1, 1, 0}}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(CMean, ALaterDirectionFailingKeepsTheEarlierSumsOverTwiceNbphases) {
    // phi = 0 sees the alternating real part; every other direction sees
    // the steep imaginary ramp, which has no extremum. With 2^30 + 1
    // directions, 2 * nbphases does not fit 32 bits: the sums must still be
    // divided by +2147483650.
    const int n = 24;
    std::vector<emd_complex> z(n);
    // At phi = 0 the alternation of 2e-9 outweighs the drift of 1e-11, so each interior sample is
    // an extremum. With 2^30 + 1 directions the next angle is only about 2.9e-9, and the ramp then
    // moves the projection by that much per sample. This still exceeds 2.01e-9, so the projection
    // is monotone; a larger alternation would bring extrema back.
    for (int i = 0; i < n; ++i) z[i] = emd_complex{(i % 2 ? 1e-9 : -1e-9) + 1e-11 * i, double(i)};
    const auto t = emd_test::instants(n);
    const Envelopes e = envelopes_on(t, z, 0.0);
    // The huge count is affordable because both routines stop at the second direction.
    for (int nbphases : {2, 5, (1 << 30) + 1}) {
        SCOPED_TRACE(nbphases);
        // The divisor counts the requested directions, not those summed: with 5 directions and one
        // success the sums are divided by 10. Multiplying by 2.0 keeps the product in double.
        const double D = 2.0 * nbphases;
        const Result r = run_both(t, z, nbphases);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.code_mean_only, 1);
        for (int j = 0; j < n; ++j) {
            EXPECT_EQ(r.mean[j].re, (e.upper_re[j] + e.lower_re[j]) / D);
            EXPECT_EQ(r.mean[j].im, (e.upper_im[j] + e.lower_im[j]) / D);
            EXPECT_EQ(r.mean_only[j].re, r.mean[j].re);
            const double dre = e.upper_re[j] - e.lower_re[j], dim = e.upper_im[j] - e.lower_im[j];
            EXPECT_EQ(r.amp[j], std::sqrt(dre * dre + dim * dim) / D);
            // Makes sure that something was really kept; two results of zero would pass the
            // comparisons above.
            EXPECT_GT(r.amp[j], 0.0);
        }
    }
}

// An alternating real part with m minima and m - 1 maxima: the extension
// adds two of each kind at each end.
std::vector<emd_complex> alternating(int m) {
    // The minima are the odd samples and the maxima the interior even ones, as the two ends do not
    // count. For m = 2 the real parts are 1, -1, 1, -1, 1, with minima at 1 and 3 and a maximum at
    // 2.
    const int n = 2 * m + 1;
    std::vector<emd_complex> z(n);
    for (int i = 0; i < n; ++i) z[i] = emd_complex{i % 2 ? -1.0 : 1.0, 0.25 * (i % 3)};
    return z;
}

TEST(CMean, WarnsPastThirtyThousandMinimaWithAmplitude) {
    // With the four added knots the lists of minima hold 30000 and 30001 entries, and only the
    // second is past the limit. Its maxima number 29996 + 4 = 30000, so the warning must appear
    // exactly once.
    for (int m : {29996, 29997}) {
        SCOPED_TRACE(m);
        const auto z = alternating(m);
        const int n = static_cast<int>(z.size());
        const auto t = emd_test::instants(n);
        std::vector<emd_complex> mean(n);
        std::vector<double> amp(n);
        ComplexExtrema ex(n + 4);
        ComplexWorkspace lm(n + 4);
        emdh_reset();
        ASSERT_EQ(c_mean_and_amplitude(t.data(), z.data(), mean.data(), amp.data(), n, 1, &ex.r, &lm.w), 0);
        EXPECT_EQ(std::string(emdh_console()), m + 4 > 30000 ? kWarning : "");
    }
}

TEST(CMean, MeanAloneSkipsAListOfThirtyThousand) {
    // 29996 real minima become 30000 with the extension: c_mean warns and
    // leaves the lower envelope as the cleared workspace holds it; the
    // 29999 maxima are still drawn.
    const auto z = alternating(29996);
    const int n = static_cast<int>(z.size());
    const auto t = emd_test::instants(n);
    const Envelopes e = envelopes_on(t, z, 0.0);
    std::vector<emd_complex> mean(n);
    ComplexExtrema ex(n + 4);
    ComplexWorkspace lm(n + 4);
    emdh_reset();
    ASSERT_EQ(c_mean(t.data(), z.data(), mean.data(), n, 1, &ex.r, &lm.w), 0);
    EXPECT_EQ(std::string(emdh_console()), kWarning);
    // About sixty spread samples are enough here, since the curves are compared along their whole
    // length.
    for (int j = 0; j < n; j += 997) {
        // The divisor stays 2 although only the upper curve contributes, so the mean is half of
        // that curve.
        EXPECT_EQ(mean[j].re, e.upper_re[j] / 2.0);
        EXPECT_EQ(mean[j].im, e.upper_im[j] / 2.0);
    }

    // One minimum fewer gives 29995 + 4 = 29999 entries, just below the limit of c_mean, which
    // already warns at 30000.
    const auto fewer = alternating(29995);
    const int n2 = static_cast<int>(fewer.size());
    const auto t2 = emd_test::instants(n2);
    std::vector<emd_complex> mean2(n2);
    emdh_reset();
    // The records of the longer signal are reused: n2 is two less than n, so their slots suffice.
    ASSERT_EQ(c_mean(t2.data(), fewer.data(), mean2.data(), n2, 1, &ex.r, &lm.w), 0);
    EXPECT_EQ(std::string(emdh_console()), "");
}

// ---- Stopping test ------------------------------------------------------

struct StopCase {
    const char *name;
    int n;
    int outside;       // samples with |mean| > threshold * amp, from the first
    double amp_inside; // amplitude of the other samples (mean 0 there)
    // Overrides the sample count once it reaches 1000: with all samples out, 999 still gives 0 and
    // 1000 gives 1.
    int iterations;
    // 1 when sifting may stop, 0 when it must go on.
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
    // The first value scales the amplitude into a bound for |mean|, the second is the share of
    // samples allowed beyond it: 0.05 of 100 samples lets 5 out, and a sixth keeps sifting going.
    const double stop[2] = {0.05, 0.05};
    EXPECT_EQ(c_stop_sifting(mean.data(), amp.data(), nullptr, stop, c.n, c.iterations), c.expected);
    EXPECT_EQ(c2_stop_sifting(mean.data(), amp.data(), nullptr, stop, c.n, c.iterations), c.expected);
}

// The comparison is strict, so 0 > 0.05 * 0 is false and zero samples of zero amplitude are
// inside. With amplitude -1e-300 the bound is negative, 0 lies above it and all 100 samples count
// as out. Without samples nothing is out, and the answer is to stop.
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
    const std::vector<double> amp{1.0, 1.0};
    // 0.5 is exact in binary, so |mean| meets the bound without rounding. With 0.25 one of the two
    // samples is out, which a tolerance of 0 does not allow.
    const double at_bound[2] = {0.5, 0.0};
    EXPECT_EQ(c_stop_sifting(mean.data(), amp.data(), nullptr, at_bound, 2, 0), 1);
    const double below[2] = {0.25, 0.0};
    EXPECT_EQ(c_stop_sifting(mean.data(), amp.data(), nullptr, below, 2, 0), 0);
}

// Equal results would not be enough here: both names must have the same address, so a wrapper that
// forwards to the other routine would fail.
TEST(CStopSifting, SecondNameIsTheSameRoutine) {
    EXPECT_EQ(reinterpret_cast<void *>(&c2_stop_sifting), reinterpret_cast<void *>(&c_stop_sifting));
}

}  // namespace

namespace {

TEST(CMean, WithAmplitudeIsTheChainOfExportedRoutinesBitForBit) {
    // Uneven instants, quantized and smooth signals, divisors that are and
    // are not powers of two.
    emd_test::Lcg rng(41);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = 3 + rng.below(150);
        std::vector<double> t(n);
        double tau = rng.uniform() * 10 - 5;
        // Steps are at least 0.1, which keeps the instants increasing. In each third trial the
        // random part is multiplied by 0, so the steps are even up to rounding.
        for (int i = 0; i < n; ++i) t[i] = tau += 0.1 + rng.uniform() * (trial % 3 ? 1.0 : 0.0);
        std::vector<emd_complex> z(n);
        // Small integers produce plateaus and ties, and in short signals may leave a direction
        // without enough extrema, so the failing path can be taken too.
        const bool quantized = trial % 2 == 0;
        for (int i = 0; i < n; ++i)
            z[i] = quantized ? emd_complex{double(rng.below(7)), double(rng.below(7))}
                             : emd_complex{std::cos(0.8 * t[i]) + 0.3 * rng.uniform(), std::sin(0.6 * t[i])};
        const int nbphases = 1 + rng.below(9);
        std::vector<emd_complex> expected(n, emd_complex{0.0, 0.0});
        std::vector<double> expected_amp(n, 0.0);
        int expected_code = 0;
        const double D = 2.0 * nbphases;
        // A failing direction ends the loop but keeps the sums made so far, as the routines do.
        for (int k = 0; k < nbphases && expected_code == 0; ++k) {
            const double phi = k * 3.141592653589793 / nbphases;
            ComplexExtrema ex(n + 4);
            c_extr(t.data(), z.data(), phi, n, &ex.r);
            const int before = ex.r.min_count + ex.r.max_count;
            c_boundary_conditions(t.data(), z.data(), phi, n, &ex.r);
            // Two ways to fail: fewer than three extrema in total, or an extension that added no
            // knot, seen from unchanged counts. The check must come before envelopes_on, which
            // would draw curves from unusable lists.
            if (before < 3 || ex.r.min_count + ex.r.max_count == before) {
                expected_code = 1;
                break;
            }
            // Finds and extends the extrema again in records of its own; the lists above serve
            // only to decide whether the direction is usable.
            const Envelopes e = envelopes_on(t, z, phi);
            for (int j = 0; j < n; ++j) {
                // As in the routines, each term is divided by D before it is added. When D is not
                // a power of two, dividing the finished sum could change the last bits.
                expected[j].re += (e.upper_re[j] + e.lower_re[j]) / D;
                expected[j].im += (e.upper_im[j] + e.lower_im[j]) / D;
                const double dre = e.upper_re[j] - e.lower_re[j], dim = e.upper_im[j] - e.lower_im[j];
                expected_amp[j] += std::sqrt(dre * dre + dim * dim) / D;
            }
        }
        const Result r = run_both(t, z, nbphases);
        // The status is compared first, because a different one means that a different number of
        // directions was summed.
        ASSERT_EQ(r.code, expected_code) << "trial " << trial;
        ASSERT_EQ(r.code_mean_only, expected_code) << "trial " << trial;
        for (int j = 0; j < n; ++j) {
            ASSERT_EQ(emd_test::bits(r.mean[j].re), emd_test::bits(expected[j].re)) << "trial " << trial << " j " << j;
            ASSERT_EQ(emd_test::bits(r.mean[j].im), emd_test::bits(expected[j].im)) << "trial " << trial << " j " << j;
            ASSERT_EQ(emd_test::bits(r.amp[j]), emd_test::bits(expected_amp[j])) << "trial " << trial << " j " << j;
            ASSERT_EQ(emd_test::bits(r.mean_only[j].re), emd_test::bits(expected[j].re)) << "trial " << trial;
        }
    }
}

}  // namespace
