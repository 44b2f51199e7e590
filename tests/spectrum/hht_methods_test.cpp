// The frequency methods of emd_hht_with against waves whose instantaneous
// frequency and amplitude are known, their rows on any number of threads,
// and their arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "emd.h"
#include "bits.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::size_t kN = 4000;

struct Wave {
    const char *name;
    std::function<double(double)> x, f, a;
};

// cos(w i + 0.5 sin(w i)) turns faster at its crests than at its troughs:
// f = w (1 + 0.5 cos(w i)) / 2 pi.
const double kW = 2 * kPi * 0.01;
const Wave kWaves[] = {
    {"tone", [](double i) { return 1.5 * std::cos(2 * kPi * 0.0173 * i + 0.3); }, [](double) { return 0.0173; },
     [](double) { return 1.5; }},
    {"chirp", [](double i) { return std::cos(2 * kPi * (0.01 * i + 0.015 * i * i / kN)); },
     [](double i) { return 0.01 + 0.03 * i / kN; }, [](double) { return 1.0; }},
    {"intrawave", [](double i) { return std::cos(kW * i + 0.5 * std::sin(kW * i)); },
     [](double i) { return 0.01 * (1 + 0.5 * std::cos(kW * i)); }, [](double) { return 1.0; }},
    {"deep AM", [](double i) { return (1 + 0.9 * std::cos(2 * kPi * 0.0011 * i)) * std::cos(2 * kPi * 0.03 * i); },
     [](double) { return 0.03; }, [](double i) { return 1 + 0.9 * std::cos(2 * kPi * 0.0011 * i); }},
};

struct Errors {
    double frequency, amplitude;  // median relative errors over the middle four fifths
};

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

Errors errors(const Wave &w, int method) {
    std::vector<double> x(kN), a(kN), f(kN);
    for (std::size_t i = 0; i < kN; ++i) x[i] = w.x(static_cast<double>(i));
    emd_hht_options o;
    emd_hht_options_init(&o);
    o.method = method;
    EXPECT_EQ(emd_hht_with(nullptr, x.data(), kN, 1, 0, &o, a.data(), f.data()), EMD_OK);
    std::vector<double> ef, ea;
    for (std::size_t i = kN / 10; i < 9 * kN / 10; ++i) {
        const double s = static_cast<double>(i);
        ef.push_back(std::fabs(f[i] - w.f(s)) / w.f(s));
        ea.push_back(std::fabs(a[i] - w.a(s)) / w.a(s));
    }
    return {median(ef), median(ea)};
}

TEST(HhtMethods, EachMethodFindsTheKnownFrequencyAndAmplitude) {
    // Median relative errors allowed, per wave and method (hilbert, nht, dq,
    // zc). The tone's span holds no whole number of periods: the transform's
    // wrap-around reaches into the middle, where the other methods see
    // only neighbouring samples.
    // The zero crossings see a quarter period at a time, so the intrawave
    // wave's change within a cycle is lost to them, as to the transforms of
    // the whole row; direct quadrature keeps it.
    const struct {
        const char *wave;
        double frequency[4];
        double amplitude[4];
    } bounds[] = {
        {"tone", {2e-3, 2e-3, 1e-4, 1e-4}, {2e-3, 1e-4, 1e-4, 1e-4}},
        {"chirp", {1e-3, 1e-3, 1e-3, 1e-3}, {1e-3, 1e-3, 1e-3, 1e-3}},
        {"intrawave", {0.1, 0.1, 1e-3, 0.1}, {0.1, 1e-3, 1e-3, 1e-3}},
        {"deep AM", {1e-3, 1e-3, 1e-3, 2e-2}, {1e-3, 1e-3, 1e-3, 1e-3}},
    };
    for (std::size_t k = 0; k < std::size(kWaves); ++k) {
        SCOPED_TRACE(kWaves[k].name);
        for (int m = EMD_HHT_HILBERT; m <= EMD_HHT_ZC; ++m) {
            SCOPED_TRACE(m);
            const Errors e = errors(kWaves[k], m);
            EXPECT_LT(e.frequency, bounds[k].frequency[m]);
            EXPECT_LT(e.amplitude, bounds[k].amplitude[m]);
        }
    }
    const Wave &intrawave = kWaves[2];
    EXPECT_LE(errors(intrawave, EMD_HHT_DQ).frequency, 0.25 * errors(intrawave, EMD_HHT_HILBERT).frequency);
}

TEST(HhtMethods, UnevenInstantsAndFlatRows) {
    // An uneven T goes through the even grid for every method.
    const std::size_t n = 3000;
    std::vector<double> t(n), x(n), zero(n, 0.0), a(n), f(n);
    for (std::size_t i = 0; i < n; ++i) {
        t[i] = 1e-3 * (static_cast<double>(i) + 0.3 * std::sin(0.05 * i));
        x[i] = 2.0 * std::cos(2 * kPi * 21.0 * t[i]);
    }
    for (int m = EMD_HHT_HILBERT; m <= EMD_HHT_ZC; ++m) {
        SCOPED_TRACE(m);
        emd_hht_options o;
        emd_hht_options_init(&o);
        o.method = m;
        ASSERT_EQ(emd_hht_with(t.data(), x.data(), n, 1, 0, &o, a.data(), f.data()), EMD_OK);
        for (std::size_t i = n / 4; i < 3 * n / 4; ++i) {
            ASSERT_NEAR(f[i], 21.0, 0.05) << i;
            ASSERT_NEAR(a[i], 2.0, 0.01) << i;
        }
        // A row of zeros: no amplitude, and a finite frequency.
        ASSERT_EQ(emd_hht_with(nullptr, zero.data(), n, 1, 0, &o, a.data(), f.data()), EMD_OK);
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_EQ(a[i], 0.0) << i;
            ASSERT_TRUE(std::isfinite(f[i])) << i;
        }
    }
}

TEST(HhtMethods, SameBitsOnOneAndManyThreads) {
    // Several rows go side by side; one long row (over three blocks) is
    // split within.
    const struct {
        std::size_t n;
        int rows;
        int is_complex;
    } cases[] = {{5000, 6, 0}, {200000, 1, 0}, {200000, 1, 1}, {7001, 3, 1}};
    for (const auto &c : cases) {
        const std::size_t width = c.is_complex ? 2 : 1;
        std::vector<double> rows(static_cast<std::size_t>(c.rows) * c.n * width);
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = std::cos(0.003 * i + 0.4 * std::sin(0.0007 * i)) * (1.0 + 0.5 * std::sin(1e-4 * i));
        for (int m = EMD_HHT_HILBERT; m <= EMD_HHT_ZC; ++m) {
            SCOPED_TRACE(::testing::Message() << c.n << " x " << c.rows << (c.is_complex ? " complex" : "") << ", method " << m);
            std::vector<double> got[2][2];
            const int threads[2] = {1, 15};
            for (int k = 0; k < 2; ++k) {
                emd_hht_options o;
                emd_hht_options_init(&o);
                o.method = m;
                o.threads = threads[k];
                got[k][0].resize(static_cast<std::size_t>(c.rows) * c.n);
                got[k][1].resize(got[k][0].size());
                ASSERT_EQ(emd_hht_with(nullptr, rows.data(), c.n, c.rows, c.is_complex, &o, got[k][0].data(),
                                       got[k][1].data()),
                          EMD_OK);
            }
            EXPECT_TRUE(emdtest::same_bits(got[0][0], got[1][0]));
            EXPECT_TRUE(emdtest::same_bits(got[0][1], got[1][1]));
        }
    }
}

TEST(HhtMethods, NamesAndBadOptions) {
    const struct {
        const char *name;
        int method;
        int min_samples;
    } names[] = {{"hilbert", EMD_HHT_HILBERT, 1}, {"nht", EMD_HHT_NHT, 3}, {"dq", EMD_HHT_DQ, 3},
                 {"zc", EMD_HHT_ZC, 3},           {"DQ", -1, -1},          {"", -1, -1}};
    for (const auto &c : names) {
        EXPECT_EQ(emd_hht_method_from_name(c.name), c.method) << c.name;
        if (c.method >= 0) EXPECT_EQ(emd_hht_method_min_samples(c.method), c.min_samples) << c.name;
    }
    EXPECT_EQ(emd_hht_method_from_name(nullptr), -1);
    EXPECT_EQ(emd_hht_method_min_samples(4), -1);

    const double x[4] = {1, -1, 1, -1};
    double a[4], f[4];
    emd_hht_options o;
    emd_hht_options_init(&o);
    for (int bad : {-1, 4}) {
        o.method = bad;
        EXPECT_EQ(emd_hht_with(nullptr, x, 4, 1, 0, &o, a, f), EMD_ERR_ARGUMENT) << bad;
    }
    o.method = EMD_HHT_DQ;
    o.threads = -1;
    EXPECT_EQ(emd_hht_with(nullptr, x, 4, 1, 0, &o, a, f), EMD_ERR_ARGUMENT);
    o.threads = 0;
    // Two samples have no extremum: too few for the envelope, but a complex
    // row needs none.
    EXPECT_EQ(emd_hht_with(nullptr, x, 2, 1, 0, &o, a, f), EMD_ERR_SIZE);
    EXPECT_EQ(emd_hht_with(nullptr, x, 2, 1, 1, &o, a, f), EMD_OK);
    EXPECT_EQ(emd_hht_with(nullptr, x, 3, 1, 0, &o, a, f), EMD_OK);

    emd_spectrum_options so;
    emd_spectrum_options_init(&so);
    EXPECT_EQ(so.hht.method, EMD_HHT_HILBERT);
    so.hht.method = 9;
    emd_spectrum s;
    EXPECT_EQ(emd_hilbert_spectrum(nullptr, x, 2, 2, 0, &so, &s), EMD_ERR_ARGUMENT);
    EXPECT_EQ(s.values, nullptr);
}

}  // namespace
