// The stopping criteria of the engine's stopping test and its iteration
// cap: each stops where its rule, worked out here from the candidates of a
// fixed number of iterations, says it must; their refusals; the same bits
// for any thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "bits.h"
#include "emd.h"
#include "signals.h"

namespace {

using Vec = std::vector<double>;

struct Outcome {
    int status = EMD_OK;
    std::vector<Vec> rows;
    std::vector<int> iterations;
};

Outcome decompose(const Vec &x, const emd_options &o, int threads = 1) {
    Outcome out;
    emd_workspace *ws = nullptr;
    out.status = emd_workspace_create(&ws, x.size(), EMD_REAL, 0, threads);
    emd_result r{};
    if (out.status == EMD_OK) out.status = emd_decompose(ws, nullptr, x.data(), &o, &r);
    for (int k = 0; out.status == EMD_OK && k < r.rows; ++k) {
        out.rows.emplace_back(r.imfs + k * x.size(), r.imfs + (k + 1) * x.size());
        out.iterations.push_back(r.iterations[k]);
    }
    emd_result_free(&r);
    emd_workspace_free(ws);
    return out;
}

emd_options stopping(int criterion) {
    emd_options o;
    emd_options_init(&o, EMD_STOPPING_TEST);
    o.criterion = criterion;
    o.nb_imfs = 1;
    return o;
}

// Two tones and a slow drift: its first IMF takes several siftings.
Vec signal() {
    Vec x(3000);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i);
        x[i] = std::sin(0.21 * t) + 0.8 * std::sin(0.05 * t + 0.0002 * t * t) + 0.001 * t;
    }
    return x;
}

// The candidates h_0 (the signal), h_1, ... h_last of the first IMF.
std::vector<Vec> candidates(const Vec &x, int last) {
    std::vector<Vec> h{x};
    for (int k = 1; k <= last; ++k) {
        emd_options o;
        emd_options_init(&o, EMD_FIXED_ITERATIONS);
        o.iterations = k;
        o.nb_imfs = 1;
        const Outcome r = decompose(x, o);
        EXPECT_EQ(r.iterations.at(0), k);
        h.push_back(r.rows.at(0));
    }
    return h;
}

double energy(const Vec &v) {
    double s = 0;
    for (double a : v) s += a * a;
    return s;
}

long long extrema(const Vec &h) {
    long long k = 0;
    for (std::size_t i = 1; i + 1 < h.size(); ++i)
        k += (h[i] > h[i - 1] && h[i] > h[i + 1]) || (h[i] < h[i - 1] && h[i] < h[i + 1]);
    return k;
}

long long crossings(const Vec &h) {
    long long k = 0;
    for (std::size_t i = 1; i < h.size(); ++i) k += (h[i - 1] < 0) != (h[i] < 0);
    return k;
}

void expect_near_rows(const Vec &a, const Vec &b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-9) << i;
}

TEST(Criteria, CauchyStopsAtTheFirstSmallSd) {
    const Vec x = signal();
    const std::vector<Vec> h = candidates(x, 40);
    for (double sd : {0.2, 0.01, 1e-4}) {
        int expected = 0;
        for (int k = 1; k <= 40 && expected == 0; ++k) {
            Vec diff(x.size());
            for (std::size_t i = 0; i < x.size(); ++i) diff[i] = h[k - 1][i] - h[k][i];
            if (energy(diff) / energy(h[k - 1]) < sd) expected = k;
        }
        ASSERT_GT(expected, 0) << sd;
        emd_options o = stopping(EMD_CAUCHY);
        o.sd = sd;
        const Outcome r = decompose(x, o);
        ASSERT_EQ(r.status, EMD_OK);
        EXPECT_EQ(r.iterations[0], expected) << sd;
        expect_near_rows(r.rows[0], h[expected]);
    }
}

TEST(Criteria, SNumberStopsWhenTheCountsSettle) {
    const Vec x = signal();
    const std::vector<Vec> h = candidates(x, 60);
    for (int s : {1, 4, 10}) {
        int expected = 0, settled = 0;
        for (int k = 1; k <= 60 && expected == 0; ++k) {
            const long long e = extrema(h[k]), z = crossings(h[k]);
            const bool same = e == extrema(h[k - 1]) && z == crossings(h[k - 1]);
            settled = same && std::llabs(e - z) <= 1 ? settled + 1 : 0;
            if (settled >= s) expected = k;
        }
        ASSERT_GT(expected, s) << s;
        emd_options o = stopping(EMD_S_NUMBER);
        o.s_number = s;
        const Outcome r = decompose(x, o);
        ASSERT_EQ(r.status, EMD_OK);
        EXPECT_EQ(r.iterations[0], expected) << s;
        expect_near_rows(r.rows[0], h[expected]);
    }
}

TEST(Criteria, MaxIterationsCapsEveryCriterion) {
    const Vec x = emdtest::noise(4000, 3);
    for (int criterion : {EMD_THRESHOLD, EMD_CAUCHY, EMD_S_NUMBER}) {
        emd_options o = stopping(criterion);
        o.sd = 0;  // never met
        o.threshold = 1e-9;
        o.tolerance = 0;
        o.s_number = 1000000;
        o.max_iterations = 7;
        const Outcome r = decompose(x, o);
        ASSERT_EQ(r.status, EMD_OK);
        EXPECT_EQ(r.iterations[0], 7) << criterion;
    }
    emd_options fixed;
    emd_options_init(&fixed, EMD_FIXED_ITERATIONS);
    fixed.iterations = 10;
    fixed.max_iterations = 4;
    const Outcome r = decompose(x, fixed);
    for (std::size_t k = 0; k + 1 < r.iterations.size(); ++k) EXPECT_LE(r.iterations[k], 4);
    EXPECT_EQ(r.iterations[0], 4);
}

TEST(Criteria, RefusesBadValuesAndTheComplexKinds) {
    struct Bad {
        const char *name;
        void (*set)(emd_options &);
    };
    const Bad bad[] = {
        {"unknown criterion", [](emd_options &o) { o.criterion = 3; }},
        {"negative criterion", [](emd_options &o) { o.criterion = -1; }},
        {"negative sd", [](emd_options &o) { o.criterion = EMD_CAUCHY, o.sd = -0.1; }},
        {"NaN sd", [](emd_options &o) { o.criterion = EMD_CAUCHY, o.sd = NAN; }},
        {"s_number 0", [](emd_options &o) { o.criterion = EMD_S_NUMBER, o.s_number = 0; }},
        {"max_iterations 0", [](emd_options &o) { o.max_iterations = 0; }},
    };
    const Vec x = emdtest::noise(500, 1);
    for (const Bad &b : bad) {
        emd_options o = stopping(EMD_THRESHOLD);
        b.set(o);
        EXPECT_EQ(decompose(x, o).status, EMD_ERR_ARGUMENT) << b.name;
    }
    emd_workspace *ws = nullptr;
    ASSERT_EQ(emd_workspace_create(&ws, 500, EMD_COMPLEX_CURVES, 4, 1), EMD_OK);
    Vec z(1000, 0.0);
    for (std::size_t i = 0; i < 500; ++i) z[2 * i] = x[i];
    emd_options o = stopping(EMD_CAUCHY);
    emd_result r{};
    EXPECT_EQ(emd_decompose_complex(ws, nullptr, z.data(), &o, &r), EMD_ERR_ARGUMENT);
    EXPECT_EQ(r.imfs, nullptr);
    emd_workspace_free(ws);
}

TEST(Criteria, SameBitsForAnyThreadCount) {
    const Vec x = emdtest::noise(100000, 5);
    for (int criterion : {EMD_CAUCHY, EMD_S_NUMBER}) {
        emd_options o = stopping(criterion);
        o.nb_imfs = 0;
        const Outcome one = decompose(x, o, 1), many = decompose(x, o, 6);
        ASSERT_EQ(one.rows.size(), many.rows.size());
        EXPECT_EQ(one.iterations, many.iterations);
        for (std::size_t k = 0; k < one.rows.size(); ++k) EXPECT_TRUE(emdtest::same_bits(one.rows[k], many.rows[k]));
    }
}

}  // namespace
