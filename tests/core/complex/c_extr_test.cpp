// The complex helpers and the directional extrema finder.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "complex_records.h"
#include "emd_c.h"

namespace {

using emd_test::ComplexExtrema;

// Checks the projection helpers and c_extr, which lists the strict local extrema of a complex
// signal's projection on a direction phi. The extrema tests give c_extr lists of n + 4 slots, run
// it once per signal and read the entries back from slot 2. A table covers chosen shapes and the
// slots that must stay untouched, a quarter turn checks that the projection decides while the
// complex sample is stored, and random signals are compared with a direct scan built on
// crealeiphi.
const double kPi = 3.141592653589793;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ComplexHelpers, PartsModulusAndProjection) {
    const emd_complex z{3.0, 4.0};
    EXPECT_EQ(emd_creal(z), 3.0);
    EXPECT_EQ(emd_cimag(z), 4.0);
    EXPECT_EQ(emd_cabs(z), 5.0);
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign of the zero modulus is not checked.
    EXPECT_EQ(emd_cabs(emd_complex{-0.0, 0.0}), 0.0);
    EXPECT_EQ(crealeiphi(0.0, emd_complex{2.5, -7.0}), 2.5);
    // sin(kPi) is about 1.2e-16 rather than 0, and times 7 it leaves about 9e-16 in the sum; hence
    // a tolerance here, while phi = 0 is compared exactly.
    EXPECT_NEAR(crealeiphi(kPi, emd_complex{2.5, -7.0}), -2.5, 1e-15);
    EXPECT_NEAR(crealeiphi(kPi / 2, emd_complex{2.5, -7.0}), 7.0, 1e-15);
    // Exact equality holds only if crealeiphi rounds as this expression does: two products, then
    // one subtraction.
    EXPECT_EQ(crealeiphi(0.3, z), std::cos(0.3) * 3.0 - std::sin(0.3) * 4.0);
}

// Sample i has the projection values[i] on phi = 0 and the imaginary part
// 1000 + i, which names the sample a stored entry came from.
struct ExtremaCase {
    const char *name;
    std::vector<double> values;
    // Sample indices expected in the list of minima, in increasing order.
    std::vector<int> minima;
    std::vector<int> maxima;
};

class CExtrCases : public ::testing::TestWithParam<ExtremaCase> {};

TEST_P(CExtrCases, ListsStrictExtremaFromSlotTwo) {
    const ExtremaCase &c = GetParam();
    const int n = static_cast<int>(c.values.size());
    // Exactly n samples, so that a read past the last is caught.
    std::vector<emd_complex> z;
    std::vector<double> t;
    for (int i = 0; i < n; ++i) {
        z.push_back(emd_complex{c.values[i], 1000.0 + i});
        t.push_back(10.0 + 0.5 * i);
    }
    const int size = n + 4;
    ComplexExtrema ex(size);
    // The markers differ from what c_extr can store here (indices from 0, instants from 10,
    // imaginary parts from 1000), so a slot it did not write stays recognizable.
    for (int s = 0; s < size; ++s) {
        ex.r.min_index[s] = ex.r.max_index[s] = -7;
        ex.r.min_time[s] = ex.r.max_time[s] = ex.r.min_re[s] = ex.r.max_re[s] = -99.0;
        ex.r.min_im[s] = ex.r.max_im[s] = -99.0;
    }
    // A wrong start value shows whether c_extr sets the counts itself, even to zero, instead of
    // adding to them.
    ex.r.min_count = ex.r.max_count = 123;
    c_extr(t.data(), z.data(), 0.0, n, &ex.r);

    auto check = [&](const std::vector<int> &expected, int count, const int *index, const double *time,
                     const double *re, const double *im, const char *kind) {
        SCOPED_TRACE(kind);
        // A failed ASSERT leaves only this lambda: expected[k] is then not read past its end, and
        // the other kind is still checked.
        ASSERT_EQ(count, static_cast<int>(expected.size()));
        for (int s = 0; s < size; ++s) {
            // Extremum k sits in slot k + 2. With a count of 1 only slot 2 is filled, and slots 0,
            // 1 and 3 onward must keep their markers.
            const int k = s - 2;
            if (k >= 0 && k < count) {
                const int i = expected[k];
                EXPECT_EQ(index[s], i);
                EXPECT_EQ(time[s], t[i]);
                EXPECT_EQ(re[s], c.values[i]);
                EXPECT_EQ(im[s], 1000.0 + i);
            } else {
                EXPECT_EQ(index[s], -7) << "slot " << s;
                EXPECT_EQ(time[s], -99.0) << "slot " << s;
                EXPECT_EQ(re[s], -99.0) << "slot " << s;
                EXPECT_EQ(im[s], -99.0) << "slot " << s;
            }
        }
    };
    check(c.minima, ex.r.min_count, ex.r.min_index, ex.r.min_time, ex.r.min_re, ex.r.min_im, "minima");
    check(c.maxima, ex.r.max_count, ex.r.max_index, ex.r.max_time, ex.r.max_re, ex.r.max_im, "maxima");
}

// A plateau is listed once, at its middle sample rounded down: samples 1 to 2 give 1, samples 1 to
// 3 give 2. Comparisons with NaN are false, so samples 1 and 3 beside it are no maxima, and only
// the 0 at 4 and the 1 at 5 remain.
INSTANTIATE_TEST_SUITE_P(
    Table, CExtrCases,
    ::testing::Values(ExtremaCase{"empty", {}, {}, {}}, ExtremaCase{"one", {1}, {}, {}},
                      ExtremaCase{"two", {1, 0}, {}, {}}, ExtremaCase{"monotone", {1, 2, 3, 5, 8}, {}, {}},
                      ExtremaCase{"constant", {2, 2, 2, 2, 2}, {}, {}},
                      ExtremaCase{"plateau_bottom", {3, 1, 1, 3}, {1}, {}},
                      ExtremaCase{"plateau_top", {0, 1, 1, 1, 0}, {}, {2}},
                      ExtremaCase{"alternating", {3, 1, 2, 0, 4}, {1, 3}, {2}},
                      ExtremaCase{"not_a_number", {0, 1, kNaN, 1, 0, 1, 0}, {4}, {5}},
                      ExtremaCase{"ends_never", {-5, 0, 5}, {}, {}}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(CExtr, QuarterTurnFindsTheExtremaOfMinusTheImaginaryPart) {
    // On phi = pi/2 the projection is -im up to rounding: the maxima of im
    // are listed as minima, with their complex samples.
    const std::vector<double> im{0, 1, 0, -1, 0, 1, 0};
    std::vector<emd_complex> z;
    // The real part names the sample: 5.005 below can only come from sample 5.
    for (std::size_t i = 0; i < im.size(); ++i) z.push_back(emd_complex{5.0 + 0.001 * double(i), im[i]});
    const auto t = emd_test::instants(7);
    ComplexExtrema ex(11);
    c_extr(t.data(), z.data(), kPi / 2, 7, &ex.r);
    // The counts are asserted first because the slots read below are filled only if they hold.
    ASSERT_EQ(ex.r.min_count, 2);
    ASSERT_EQ(ex.r.max_count, 1);
    EXPECT_EQ(ex.r.min_index[2], 1);
    EXPECT_EQ(ex.r.min_index[3], 5);
    EXPECT_EQ(ex.r.max_index[2], 3);
    EXPECT_EQ(ex.r.min_re[3], 5.005);
    EXPECT_EQ(ex.r.min_im[3], 1.0);
    EXPECT_EQ(ex.r.max_im[2], -1.0);
}

TEST(CExtr, MatchesABruteForceScanOnQuantizedSignals) {
    // Small integer values make plateaus and ties on every direction.
    emd_test::Lcg rng(17);
    // Lengths 0 to 2 have no interior sample, so the scan finds nothing and c_extr must report
    // zero counts.
    for (int n = 0; n <= 60; ++n) {
        for (int trial = 0; trial < 8; ++trial) {
            std::vector<emd_complex> z(static_cast<std::size_t>(n));
            for (auto &s : z) s = emd_complex{double(rng.below(5) - 2), double(rng.below(5) - 2)};
            const auto t = emd_test::instants(n, -3.0, 0.25);
            const double phi = rng.below(8) * kPi / 8;
            ComplexExtrema ex(n + 4);
            c_extr(t.data(), z.data(), phi, n, &ex.r);
            std::vector<int> minima, maxima;
            // Ties are exact comparisons of rounded projections, so c_extr must round as
            // crealeiphi does to see the same plateaus.
            auto p = [&](int i) { return crealeiphi(phi, z[i]); };
            for (int i = 1; i + 1 < n; ++i) {
                // The run of equal projections through i (i alone when
                // none): its middle sample, when the run lies inside and
                // both projections beside it are higher (lower).
                int lo = i, hi = i;
                while (lo > 0 && p(lo - 1) == p(i)) --lo;
                while (hi + 1 < n && p(hi + 1) == p(i)) ++hi;
                // Only the middle sample speaks for its run, otherwise a plateau would be listed
                // once per sample: a run from 3 to 6 is listed at 3 + 3 / 2 = 4. Leaving out runs
                // that touch an end also keeps lo - 1 and hi + 1 in range below.
                if (i != lo + (hi - lo) / 2 || lo == 0 || hi == n - 1) continue;
                if (p(i) < p(lo - 1) && p(i) < p(hi + 1)) minima.push_back(i);
                if (p(i) > p(lo - 1) && p(i) > p(hi + 1)) maxima.push_back(i);
            }
            ASSERT_EQ(ex.r.min_count, static_cast<int>(minima.size())) << "n " << n << " trial " << trial;
            ASSERT_EQ(ex.r.max_count, static_cast<int>(maxima.size())) << "n " << n << " trial " << trial;
            for (std::size_t k = 0; k < minima.size(); ++k) {
                EXPECT_EQ(ex.r.min_index[k + 2], minima[k]);
                EXPECT_EQ(ex.r.min_time[k + 2], t[minima[k]]);
            }
            for (std::size_t k = 0; k < maxima.size(); ++k) {
                EXPECT_EQ(ex.r.max_index[k + 2], maxima[k]);
                EXPECT_EQ(ex.r.max_time[k + 2], t[maxima[k]]);
            }
        }
    }
}

}  // namespace
