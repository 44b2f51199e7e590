// The envelope splines through the engine: every kind's rows add up to the
// signal, real or complex, its envelopes keep to the signal where the kind
// promises it, and a spline the engine does not know is refused with
// nothing computed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "emd.h"

namespace {

using Vec = std::vector<double>;
constexpr int kSplines[] = {EMD_SPLINE_NATURAL, EMD_SPLINE_NOT_A_KNOT, EMD_SPLINE_PCHIP, EMD_SPLINE_AKIMA};

// Two tones, a trend and some noise, on uneven instants.
void signal(int n, Vec &t, Vec &x) {
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 0.1);
    std::uniform_real_distribution<double> jitter(0.6, 1.4);
    t.assign(n, 0.0);
    x.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        t[i] = i == 0 ? 0.0 : t[i - 1] + jitter(random);
        x[i] = std::sin(t[i] / 9.0) + 0.4 * std::sin(t[i] / 2.1) + 0.002 * t[i] + noise(random);
    }
}

double worst_sum_error(const emd_result &r, const Vec &x) {
    double worst = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        double sum = 0.0;
        for (int k = 0; k < r.rows; ++k) sum += r.imfs[static_cast<std::size_t>(k) * r.n + i];
        worst = std::max(worst, std::fabs(sum - x[i]));
    }
    return worst;
}

TEST(Splines, EveryKindsRowsAddUpToTheSignal) {
    Vec t, x;
    signal(1500, t, x);
    emd_workspace *ws = nullptr;
    ASSERT_EQ(emd_workspace_create(&ws, x.size(), EMD_REAL, 0, 2), EMD_OK);
    for (int spline : kSplines) {
        struct Sifting {
            int ending, criterion;
        };
        for (const Sifting c : {Sifting{EMD_STOPPING_TEST, EMD_THRESHOLD}, Sifting{EMD_STOPPING_TEST, EMD_CAUCHY},
                                Sifting{EMD_STOPPING_TEST, EMD_S_NUMBER}, Sifting{EMD_FIXED_ITERATIONS, 0}}) {
            const int ending = c.ending;
            emd_options o;
            emd_options_init(&o, ending);
            o.criterion = c.criterion;
            o.spline = spline;
            emd_result r{};
            ASSERT_EQ(emd_decompose(ws, t.data(), x.data(), &o, &r), EMD_OK) << spline;
            EXPECT_GE(r.rows, 4) << spline;
            EXPECT_LT(worst_sum_error(r, x), 1e-12) << spline << " " << ending << " " << c.criterion;
            emd_result_free(&r);
        }
        for (int method : {EMD_EEMD, EMD_CEEMDAN}) {
            emd_ensemble_options o;
            emd_ensemble_options_init(&o, method);
            o.ensemble = 6;
            o.spline = spline;
            emd_result r{};
            ASSERT_EQ(emd_ensemble(t.data(), x.data(), x.size(), &o, &r), EMD_OK) << spline;
            EXPECT_LT(worst_sum_error(r, x), 1e-12) << spline << " " << method;
            emd_result_free(&r);
        }
    }
    emd_workspace_free(ws);
}

TEST(Splines, TheKindsDifferAndTheEnsemblesDefaultIsNotAKnot) {
    Vec t, x;
    signal(600, t, x);
    std::vector<Vec> uppers;
    for (int spline : kSplines) {
        Vec upper(x.size()), lower(x.size());
        ASSERT_EQ(emd_envelopes(t.data(), x.data(), x.size(), spline, upper.data(), lower.data()), EMD_OK);
        uppers.push_back(upper);
    }
    for (std::size_t a = 0; a < uppers.size(); ++a)
        for (std::size_t b = a + 1; b < uppers.size(); ++b) EXPECT_NE(uppers[a], uppers[b]) << a << " " << b;
    emd_options o;
    emd_options_init(&o, EMD_STOPPING_TEST);
    EXPECT_EQ(o.spline, EMD_SPLINE_NATURAL);
    emd_ensemble_options e;
    emd_ensemble_options_init(&e, EMD_CEEMDAN);
    EXPECT_EQ(e.spline, EMD_SPLINE_NOT_A_KNOT);
}

TEST(Splines, PchipEnvelopesStayWithinTheSamplesRange) {
    Vec t, x;
    signal(2000, t, x);
    const auto [low, high] = std::minmax_element(x.begin(), x.end());
    Vec upper(x.size()), lower(x.size());
    ASSERT_EQ(emd_envelopes(t.data(), x.data(), x.size(), EMD_SPLINE_PCHIP, upper.data(), lower.data()), EMD_OK);
    for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_GE(lower[i], *low) << i;
        EXPECT_LE(upper[i], *high) << i;
    }
}

TEST(Splines, UnknownSplinesAreRefusedWithNothingComputed) {
    Vec t, x;
    signal(200, t, x);
    EXPECT_EQ(emd_spline_from_name("cubic"), -1);
    EXPECT_EQ(emd_spline_from_name(nullptr), -1);
    EXPECT_EQ(emd_spline_from_name("akima"), EMD_SPLINE_AKIMA);
    emd_workspace *ws = nullptr;
    ASSERT_EQ(emd_workspace_create(&ws, x.size(), EMD_REAL, 0, 1), EMD_OK);
    Vec upper(x.size(), 7.0), lower(x.size(), 7.0);
    for (int spline : {-1, 4}) {
        emd_options o;
        emd_options_init(&o, EMD_STOPPING_TEST);
        o.spline = spline;
        emd_result r{};
        EXPECT_EQ(emd_decompose(ws, nullptr, x.data(), &o, &r), EMD_ERR_ARGUMENT);
        EXPECT_EQ(r.rows, 0);
        EXPECT_EQ(r.imfs, nullptr);
        emd_ensemble_options e;
        emd_ensemble_options_init(&e, EMD_EEMD);
        e.spline = spline;
        EXPECT_EQ(emd_ensemble(nullptr, x.data(), x.size(), &e, &r), EMD_ERR_ARGUMENT);
        EXPECT_EQ(r.imfs, nullptr);
        EXPECT_EQ(emd_envelopes(nullptr, x.data(), x.size(), spline, upper.data(), lower.data()), EMD_ERR_ARGUMENT);
    }
    EXPECT_EQ(upper, Vec(x.size(), 7.0));
    emd_workspace_free(ws);
    Vec z(2 * x.size());
    for (std::size_t i = 0; i < x.size(); ++i) z[2 * i] = x[i];
    for (int kind : {EMD_COMPLEX_CURVES, EMD_COMPLEX_PROJECTIONS}) {
        ASSERT_EQ(emd_workspace_create(&ws, x.size(), kind, 4, 1), EMD_OK);
        for (int spline : {-1, 4}) {
            emd_options o;
            emd_options_init(&o, EMD_FIXED_ITERATIONS);
            o.spline = spline;
            emd_result r{};
            EXPECT_EQ(emd_decompose_complex(ws, nullptr, z.data(), &o, &r), EMD_ERR_ARGUMENT) << kind;
            EXPECT_EQ(r.imfs, nullptr);
            emd_ensemble_options e;
            emd_ensemble_options_init(&e, EMD_CEEMDAN);
            e.spline = spline;
            EXPECT_EQ(emd_ensemble_complex(nullptr, z.data(), x.size(), &e, &r), EMD_ERR_ARGUMENT);
            EXPECT_EQ(r.imfs, nullptr);
        }
        emd_workspace_free(ws);
    }
}

// Two rotations of opposite senses, a drifting centre and some noise, on
// uneven instants.
void complex_signal(int n, Vec &t, Vec &z) {
    Vec x;
    signal(n, t, x);
    z.assign(2 * static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        z[2 * i] = x[i] + 0.7 * std::cos(t[i] / 3.1);
        z[2 * i + 1] = 0.5 * std::sin(t[i] / 9.0) - 0.7 * std::sin(t[i] / 3.1) + 0.001 * t[i];
    }
}

double worst_complex_sum_error(const emd_result &r, const Vec &z) {
    double worst = 0.0;
    for (std::size_t i = 0; i < z.size(); ++i) {
        double sum = 0.0;
        for (int k = 0; k < r.rows; ++k) sum += r.imfs[static_cast<std::size_t>(k) * 2 * r.n + i];
        worst = std::max(worst, std::fabs(sum - z[i]));
    }
    return worst;
}

// Each coordinate's curve of the kind: the rows add up for every ending
// and criterion, and another kind gives other rows than the natural one.
TEST(Splines, ComplexKindsTakeEverySpline) {
    Vec t, z;
    complex_signal(1500, t, z);
    const std::size_t n = z.size() / 2;
    struct Sifting {
        int ending, criterion;
    };
    const Sifting siftings[] = {{EMD_STOPPING_TEST, EMD_THRESHOLD}, {EMD_STOPPING_TEST, EMD_CAUCHY},
                                {EMD_STOPPING_TEST, EMD_S_NUMBER}, {EMD_FIXED_ITERATIONS, EMD_THRESHOLD}};
    for (int kind : {EMD_COMPLEX_CURVES, EMD_COMPLEX_PROJECTIONS}) {
        emd_workspace *ws = nullptr;
        ASSERT_EQ(emd_workspace_create(&ws, n, kind, 4, 2), EMD_OK);
        for (const Sifting c : siftings) {
            Vec natural_first;
            for (int spline : kSplines) {
                emd_options o;
                emd_options_init(&o, c.ending);
                o.criterion = c.criterion;
                o.spline = spline;
                o.nb_imfs = 4;
                o.max_iterations = 200;  // the S-number rule can take a thousand siftings per IMF
                emd_result r{};
                ASSERT_EQ(emd_decompose_complex(ws, t.data(), z.data(), &o, &r), EMD_OK) << kind << " " << spline;
                EXPECT_GE(r.rows, 3) << kind << " " << spline;
                EXPECT_LT(worst_complex_sum_error(r, z), 1e-12)
                    << kind << " " << spline << " " << c.ending << " " << c.criterion;
                const Vec first(r.imfs, r.imfs + 2 * n);
                if (spline == EMD_SPLINE_NATURAL)
                    natural_first = first;
                else
                    EXPECT_NE(first, natural_first) << kind << " " << spline;
                emd_result_free(&r);
            }
        }
        emd_workspace_free(ws);
    }
    // The complex ensembles' members take the spline too.
    for (int method : {EMD_EEMD, EMD_CEEMDAN}) {
        Vec natural_rows;
        for (int spline : kSplines) {
            emd_ensemble_options e;
            emd_ensemble_options_init(&e, method);
            e.ensemble = 4;
            e.spline = spline;
            emd_result r{};
            ASSERT_EQ(emd_ensemble_complex(t.data(), z.data(), n, &e, &r), EMD_OK) << method << " " << spline;
            EXPECT_LT(worst_complex_sum_error(r, z), 1e-12) << method << " " << spline;
            const Vec rows(r.imfs, r.imfs + 2 * n * static_cast<std::size_t>(r.rows));
            if (spline == EMD_SPLINE_NATURAL)
                natural_rows = rows;
            else
                EXPECT_NE(rows, natural_rows) << method << " " << spline;
            emd_result_free(&r);
        }
    }
}

TEST(Splines, TooFewExtremaHaveNoEnvelopes) {
    const Vec x = {0.0, 1.0, 0.0, 1.0, 2.0, 3.0};
    Vec upper(x.size()), lower(x.size());
    EXPECT_EQ(emd_envelopes(nullptr, x.data(), x.size(), EMD_SPLINE_NATURAL, upper.data(), lower.data()),
              EMD_ERR_ARGUMENT);
    EXPECT_EQ(emd_envelopes(nullptr, x.data(), 0, EMD_SPLINE_NATURAL, upper.data(), lower.data()), EMD_ERR_SIZE);
}

}  // namespace
