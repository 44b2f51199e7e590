// The complex means of the shaped splines: each coordinate of a direction's
// envelope is the real kernel's curve through the same knots, bit for bit;
// pchip keeps every coordinate within the knots it joins; the mean is the
// average over the directions of the envelopes' midpoints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "complex_records.h"
#include "core/complex/complex_core.h"
#include "core/complex/shaped_kernels.h"
#include "core/diagnostics.h"
#include "core/spline/shaped.h"
#include "parallel/shaped_complex_means.h"

namespace {

using emd::detail::ShapedDirection;
using emd::detail::SplineKind;
using Vec = std::vector<double>;

constexpr SplineKind kShaped[] = {SplineKind::not_a_knot, SplineKind::pchip, SplineKind::akima};
// Phase k stands for the angle k * pi / kPhases, so four phases give 0, 45, 90 and 135 degrees.
constexpr int kN = 700, kPhases = 4;

// A rotation, a slower one of the other sense, a drift, on uneven instants.
struct Fixture {
    Vec t;
    std::vector<emd_complex> z;
    Fixture() {
        // The seed is fixed, so each test that builds a Fixture works on the same samples.
        emd_test::Lcg rng(5);
        for (int i = 0; i < kN; ++i) {
            // The jitter stays within 0.15 of i, so neighbouring instants are at least about 0.7
            // apart and strictly increase, as the splines' knots must.
            const double at = i + 0.3 * (rng.uniform() - 0.5);
            t.push_back(at);
            // The fast rotation makes about 37 turns over the 700 samples, which gives the
            // directions plenty of extrema. The jitter of the instant is drawn before the noise of
            // the imaginary part; swapping the two draws changes the whole signal.
            z.push_back(emd_complex{std::cos(at / 3.0) + 0.6 * std::cos(at / 17.0) + 0.002 * at,
                                    std::sin(at / 3.0) - 0.6 * std::sin(at / 17.0) + 0.1 * (rng.uniform() - 0.5)});
        }
    }
};

// The real kernel's curve through (x[k], y[k]), k < nk, at every instant.
Vec real_curve(SplineKind kind, const double *x, const double *y, int nk, const Vec &t) {
    // The output has one value per instant, while slopes and scratch are work arrays with one
    // entry per knot. Both are dropped on return, since only the curve is compared.
    Vec out(t.size()), slopes(static_cast<std::size_t>(nk)), scratch(static_cast<std::size_t>(nk));
    emd::detail::shaped_envelope(kind, x, y, nk, t.data(), static_cast<int>(t.size()), out.data(), slopes.data(),
                                 scratch.data());
    return out;
}

// Every value of `curve` on the instants between knots k and k + 1 lies
// between the two knots' values (to rounding, on a knot).
void expect_within_knots(const Vec &curve, const Vec &t, const double *x, const double *y, int nk, const char *what) {
    // The interval index only moves forward, which relies on sorted instants, and nk must be at
    // least 2. With knots at 0, 2 and 5, the instant 2 still belongs to interval 0, 3 moves to
    // interval 1, and 9 stays there because the index stops at nk - 2. Instants outside the knots
    // are therefore held to the bounds of the nearest interval.
    int k = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        while (k < nk - 2 && t[i] > x[k + 1]) ++k;
        const double low = std::min(y[k], y[k + 1]), high = std::max(y[k], y[k + 1]);
        // A failed ASSERT leaves only this helper, so the calling test goes on to its next check.
        // A NaN fails here too, since it compares false with everything.
        ASSERT_GE(curve[i], low - 1e-12) << what << " sample " << i;
        ASSERT_LE(curve[i], high + 1e-12) << what << " sample " << i;
    }
}

// The knots are taken from the record that the solver itself filled, so this test checks the
// curves drawn through the knots and not the choice of knots. The curve form has two coordinates
// per extremum, the projection form has one.
TEST(ShapedComplexKernels, EachCoordinateIsTheRealCurveThroughTheSameKnots) {
    const Fixture f;
    for (SplineKind kind : kShaped) {
        for (int k = 0; k < kPhases; ++k) {
            // Curves: the (re, im) of the complex knots.
            {
                // A fresh record and workspace for each direction keep the results of one phase
                // from reaching the next. The direction holds only pointers to them, so they are
                // declared before it and must outlive it.
                emd_test::ComplexExtrema ex(kN + 4);
                emd_test::ComplexWorkspace lm(kN + 4);
                ShapedDirection d{&ex.r, &lm.w, 0.0, 0.0, false};
                emd::detail::solve_shaped_curves(kind, f.t.data(), f.z.data(), kN, k, kPhases, d);
                // The flag starts as false, so it is the solver that has to set it. The solve
                // comes before the envelopes because it supplies the knots and the direction they
                // are evaluated from.
                ASSERT_TRUE(d.ok);
                Vec ur(kN), ui(kN), lr(kN), li(kN);
                emd::detail::shaped_curve_envelopes(f.t.data(), kN, d, ur.data(), ui.data(), lr.data(), li.data());
                const extr_record &r = ex.r;
                // Comparing the vectors with == demands equal values at all 700 instants, with no
                // tolerance. The re and im curves of one side share their knot times and differ
                // only in the knot values.
                EXPECT_EQ(ur, real_curve(kind, r.max_time, r.max_re, r.max_count, f.t));
                EXPECT_EQ(ui, real_curve(kind, r.max_time, r.max_im, r.max_count, f.t));
                EXPECT_EQ(lr, real_curve(kind, r.min_time, r.min_re, r.min_count, f.t));
                EXPECT_EQ(li, real_curve(kind, r.min_time, r.min_im, r.min_count, f.t));
                // Only pchip is monotone between knots; the other two kinds may overshoot them, so
                // this bound would not hold there.
                if (kind == SplineKind::pchip) {
                    expect_within_knots(ur, f.t, r.max_time, r.max_re, r.max_count, "upper re");
                    expect_within_knots(ui, f.t, r.max_time, r.max_im, r.max_count, "upper im");
                    expect_within_knots(lr, f.t, r.min_time, r.min_re, r.min_count, "lower re");
                    expect_within_knots(li, f.t, r.min_time, r.min_im, r.min_count, "lower im");
                }
            }
            // Projections: the projection's values at its extrema.
            {
                emd_test::RealExtrema ex(kN + 4);
                emd_test::RealWorkspace lm(kN + 4);
                ShapedDirection d{&ex.r, &lm.w, 0.0, 0.0, false};
                // The projection is a single real signal, so its knots are in max_value and
                // min_value instead of the re and im arrays.
                emd::detail::solve_shaped_projection(kind, f.t.data(), f.z.data(), kN, k, kPhases, d);
                ASSERT_TRUE(d.ok);
                Vec up(kN), low(kN);
                emd::detail::shaped_projection_envelopes(f.t.data(), kN, d, up.data(), low.data());
                const extr_record &r = ex.r;
                EXPECT_EQ(up, real_curve(kind, r.max_time, r.max_value, r.max_count, f.t));
                EXPECT_EQ(low, real_curve(kind, r.min_time, r.min_value, r.min_count, f.t));
                if (kind == SplineKind::pchip) {
                    expect_within_knots(up, f.t, r.max_time, r.max_value, r.max_count, "upper");
                    expect_within_knots(low, f.t, r.min_time, r.min_value, r.min_count, "lower");
                }
            }
        }
    }
}

// The mean and amplitude of the whole routine against the envelopes
// summed by hand, in direction order.
TEST(ShapedComplexKernels, TheMeanAveragesTheDirectionsMidpoints) {
    const Fixture f;
    for (bool curves : {true, false}) {
        for (SplineKind kind : kShaped) {
            // The sums live outside the phase loop and gather one share from each direction.
            std::vector<emd_complex> expected(kN, emd_complex{0.0, 0.0});
            Vec expected_amp(kN, 0.0);
            for (int k = 0; k < kPhases; ++k) {
                emd_test::ComplexExtrema cex(kN + 4);
                emd_test::ComplexWorkspace clm(kN + 4);
                emd_test::RealExtrema rex(kN + 4);
                emd_test::RealWorkspace rlm(kN + 4);
                // Both pairs of records exist in either form, and the flag picks the pair that
                // matches the solver called below.
                ShapedDirection d{curves ? &cex.r : &rex.r, curves ? &clm.w : &rlm.w, 0.0, 0.0, false};
                // For curves these are upper re, upper im, lower re and lower im. The projection
                // form fills only a and c, as its upper and lower envelope.
                Vec a(kN), b(kN), c(kN), e(kN);
                if (curves) {
                    emd::detail::solve_shaped_curves(kind, f.t.data(), f.z.data(), kN, k, kPhases, d);
                    emd::detail::shaped_curve_envelopes(f.t.data(), kN, d, a.data(), b.data(), c.data(), e.data());
                    for (int j = 0; j < kN; ++j) {
                        // The midpoint is (a + c) / 2 and each direction weighs 1 / kPhases, hence
                        // the division by 8. With a = 3 and c = 1 in all four directions, each
                        // adds 0.5 and the sum is 2, the midpoint.
                        expected[j].re += (a[j] + c[j]) / (2.0 * kPhases);
                        expected[j].im += (b[j] + e[j]) / (2.0 * kPhases);
                        // Half the distance in the plane between the upper and the lower curve,
                        // averaged over the directions.
                        expected_amp[j] += std::hypot(a[j] - c[j], b[j] - e[j]) / (2.0 * kPhases);
                    }
                } else {
                    emd::detail::solve_shaped_projection(kind, f.t.data(), f.z.data(), kN, k, kPhases, d);
                    emd::detail::shaped_projection_envelopes(f.t.data(), kN, d, a.data(), c.data());
                    const double phi = k * 3.141592653589793 / kPhases;
                    for (int j = 0; j < kN; ++j) {
                        // The midpoint (a + c) / 2 carries a weight of 2 / kPhases, because the
                        // squared cosine averages one half over the directions. If a and c both
                        // equal cos(phi), the projection of the constant 1, the squares are 1,
                        // 0.5, 0 and 0.5, and the sum is 2 * 2 / 4 = 1. The minus sign of the
                        // imaginary part belongs to a projection re * cos(phi) - im * sin(phi).
                        expected[j].re += (a[j] + c[j]) * std::cos(phi) / kPhases;
                        expected[j].im -= (a[j] + c[j]) * std::sin(phi) / kPhases;
                        // This averages the full width between the envelopes, without the factor
                        // of one half that the curve form uses.
                        expected_amp[j] += (a[j] - c[j]) / kPhases;
                    }
                }
            }
            // The whole routine gets one record and one workspace for all its phases, separate
            // from those of the hand sum.
            emd_test::ComplexExtrema cex(kN + 4);
            emd_test::ComplexWorkspace clm(kN + 4);
            emd_test::RealExtrema rex(kN + 4);
            emd_test::RealWorkspace rlm(kN + 4);
            std::vector<emd_complex> mean(kN);
            Vec amp(kN);
            emd::detail::Diagnostics diagnostics;
            // The context keeps a pointer to the diagnostics, which therefore have to be declared
            // first.
            const emd::detail::Context context{1, &diagnostics};
            ASSERT_EQ(emd::detail::shaped_complex_mean(curves, kind, f.t.data(), f.z.data(), mean.data(), amp.data(),
                                                       kN, kPhases, curves ? &cex.r : &rex.r,
                                                       curves ? &clm.w : &rlm.w, context, nullptr),
                      0);
            for (int j = 0; j < kN; ++j) {
                // Near equality is enough here, as the routine may scale and add in another order
                // than the hand sum, which changes the last bits.
                ASSERT_NEAR(mean[j].re, expected[j].re, 1e-13) << curves << " " << j;
                ASSERT_NEAR(mean[j].im, expected[j].im, 1e-13) << curves << " " << j;
                ASSERT_NEAR(amp[j], expected_amp[j], 1e-13) << curves << " " << j;
            }
        }
    }
}

// A direction without extrema enough ends the mean with 1.
TEST(ShapedComplexKernels, TooFewExtremaEndTheMean) {
    Vec t = emd_test::instants(50);
    std::vector<emd_complex> z(50);
    // The real part only rises, so at angle 0, where the projection is the real part alone, there
    // is no extremum at all. The imaginary part does turn, three times within the 50 samples, so
    // other directions are not empty.
    for (int i = 0; i < 50; ++i) z[i] = emd_complex{0.01 * i, std::sin(i / 6.0)};
    for (bool curves : {true, false}) {
        emd_test::ComplexExtrema cex(54);
        emd_test::ComplexWorkspace clm(54);
        emd_test::RealExtrema rex(54);
        emd_test::RealWorkspace rlm(54);
        std::vector<emd_complex> mean(50);
        emd::detail::Diagnostics diagnostics;
        const emd::detail::Context context{1, &diagnostics};
        // The amplitude pointer is null in this call, and both forms must still report the
        // shortage through the return value.
        EXPECT_EQ(emd::detail::shaped_complex_mean(curves, SplineKind::pchip, t.data(), z.data(), mean.data(), nullptr,
                                                   50, kPhases, curves ? &cex.r : &rex.r, curves ? &clm.w : &rlm.w,
                                                   context, nullptr),
                  1)
            << curves;
    }
}

}  // namespace
