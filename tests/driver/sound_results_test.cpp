// Results an analyst checks first, through the engine for every kind: a
// signal that is already an IMF comes back as one; finite samples give
// finite, bounded rows, however many iterations and however large;
// silence stays silent.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "emd.h"
#include "emd_c.h"
#include "emd_host.hpp"
#include "host_args.h"

namespace {

using Vec = std::vector<double>;

struct Decomposition {
    int status = -1;
    int rows = 0;
    std::vector<Vec> row;  // n doubles, or n (re, im) pairs
    std::vector<int> iterations;
};

// x: n samples, or n (re, im) pairs for a complex kind.
Decomposition decompose(int kind, const emd_options &o, const Vec &x) {
    const bool complex = kind != EMD_REAL;
    const std::size_t n = complex ? x.size() / 2 : x.size();
    Decomposition d;
    emd_workspace *ws = nullptr;
    if (emd_workspace_create(&ws, n, kind, o.nbphases, 1) != EMD_OK) return d;
    emd_result r{};
    d.status = complex ? emd_decompose_complex(ws, nullptr, x.data(), &o, &r) : emd_decompose(ws, nullptr, x.data(), &o, &r);
    emd_workspace_free(ws);
    d.rows = r.rows;
    for (int k = 0; k < r.rows; ++k) {
        d.row.emplace_back(r.imfs + k * x.size(), r.imfs + (k + 1) * x.size());
        d.iterations.push_back(r.iterations[k]);
    }
    emd_result_free(&r);
    return d;
}

emd_options options(int ending) {
    emd_options o;
    emd_options_init(&o, ending);
    return o;
}

// A tone, an AM tone, and a phasor turning once every 25 samples.
Vec tone(int n) {
    Vec x;
    for (int i = 0; i < n; ++i) x.push_back(std::sin(2 * M_PI * i / 20));
    return x;
}
Vec am_tone(int n) {
    Vec x;
    for (int i = 0; i < n; ++i) x.push_back((1 + 0.3 * std::sin(2 * M_PI * i / 400)) * std::sin(2 * M_PI * i / 20));
    return x;
}
Vec phasor(int n) {
    Vec z;
    for (int i = 0; i < n; ++i) {
        z.push_back(std::cos(2 * M_PI * i / 25));
        z.push_back(std::sin(2 * M_PI * i / 25));
    }
    return z;
}

TEST(SoundResults, ASignalThatIsAlreadyAnImfIsOne) {
    struct Case {
        const char *name;
        int kind;
        Vec x;
    };
    const Case cases[] = {
        {"tone", EMD_REAL, tone(1000)},
        {"AM tone", EMD_REAL, am_tone(1000)},
        {"phasor, curves", EMD_COMPLEX_CURVES, phasor(500)},
        {"phasor, projections", EMD_COMPLEX_PROJECTIONS, phasor(500)},
    };
    for (const Case &c : cases) {
        emd_options o = options(EMD_STOPPING_TEST);
        const Decomposition d = decompose(c.kind, o, c.x);
        ASSERT_EQ(d.status, EMD_OK) << c.name;
        ASSERT_EQ(d.rows, 2) << c.name;
        EXPECT_EQ(d.row[0], c.x) << c.name;
        EXPECT_EQ(d.row[1], Vec(c.x.size(), 0.0)) << c.name;
        EXPECT_EQ(d.iterations, (std::vector<int>{0, 0})) << c.name;

        // The earlier rule, on request: the decomposition ends there.
        o.unsifted_ends = 1;
        const Decomposition old = decompose(c.kind, o, c.x);
        ASSERT_EQ(old.rows, 1) << c.name;
        EXPECT_EQ(old.row[0], c.x) << c.name;
    }
}

// 64 samples of a small linear congruential noise, on which many fixed
// iterations once grew an envelope without bound.
Vec lcg_noise(int n) {
    Vec x;
    unsigned s = 1;
    for (int i = 0; i < n; ++i) {
        s = s * 1103515245u + 12345u;
        x.push_back(((s >> 8) & 0xffff) / 65536.0 - 0.5);
    }
    return x;
}

double largest(const Vec &v) {
    double m = 0;
    for (double s : v) m = std::fmax(m, std::fabs(s));
    return m;
}

bool all_finite(const std::vector<Vec> &rows) {
    for (const Vec &r : rows)
        for (double s : r)
            if (!std::isfinite(s)) return false;
    return true;
}

Decomposition ensemble(int method, const Vec &x, int iterations, int members, bool complex) {
    emd_ensemble_options o;
    emd_ensemble_options_init(&o, method);
    o.iterations = iterations;
    o.ensemble = members;
    o.threads = 2;
    emd_result r{};
    Decomposition d;
    const std::size_t n = complex ? x.size() / 2 : x.size();
    d.status = complex ? emd_ensemble_complex(nullptr, x.data(), n, &o, &r) : emd_ensemble(nullptr, x.data(), n, &o, &r);
    d.rows = r.rows;
    for (int k = 0; k < r.rows; ++k) d.row.emplace_back(r.imfs + k * x.size(), r.imfs + (k + 1) * x.size());
    emd_result_free(&r);
    return d;
}

TEST(SoundResults, ManyIterationsGiveBoundedRows) {
    // Each row stays within a few times the signal, and the rows add up to it.
    const Vec real = lcg_noise(64), complex = lcg_noise(128);
    struct Case {
        const char *name;
        Decomposition d;
        const Vec &x;
    };
    auto fixed = [](int kind, const Vec &x, int iterations) {
        emd_options o = options(EMD_FIXED_ITERATIONS);
        o.iterations = iterations;
        return decompose(kind, o, x);
    };
    const Case cases[] = {
        {"real", fixed(EMD_REAL, real, 20000), real},
        {"curves", fixed(EMD_COMPLEX_CURVES, complex, 6000), complex},
        {"projections", fixed(EMD_COMPLEX_PROJECTIONS, complex, 6000), complex},
        {"eemd", ensemble(EMD_EEMD, real, 20000, 2, false), real},
        {"ceemdan", ensemble(EMD_CEEMDAN, real, 6000, 2, false), real},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(c.d.status, EMD_OK) << c.name;
        ASSERT_TRUE(all_finite(c.d.row)) << c.name;
        for (int k = 0; k < c.d.rows; ++k) EXPECT_LE(largest(c.d.row[k]), 8 * largest(c.x)) << c.name << " row " << k;
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            double sum = 0;
            for (const Vec &r : c.d.row) sum += r[i];
            ASSERT_NEAR(sum, c.x[i], 1e-9) << c.name << " " << i;
        }
    }
}

TEST(SoundResults, EnsemblesOfHugeSamplesAreTheScaledRows) {
    // Above about 1e153 the squares of the noise's standard deviation
    // overflowed: the rows of x 2^520 are those of x, times 2^520.
    Vec x = lcg_noise(200), z = lcg_noise(400);
    for (int i = 0; i < 200; ++i) x[i] += std::sin(0.3 * i);
    for (int method : {EMD_EEMD, EMD_CEEMDAN})
        for (bool complex : {false, true}) {
            const Vec &v = complex ? z : x;
            Vec huge = v;
            for (double &s : huge) s = std::ldexp(s, 520);
            const Decomposition a = ensemble(method, v, 10, 6, complex), b = ensemble(method, huge, 10, 6, complex);
            ASSERT_EQ(b.status, EMD_OK);
            ASSERT_EQ(a.rows, b.rows) << method << complex;
            for (int k = 0; k < a.rows; ++k)
                for (std::size_t i = 0; i < v.size(); ++i)
                    ASSERT_EQ(b.row[k][i], std::ldexp(a.row[k][i], 520)) << method << complex << " row " << k;
        }
}

TEST(SoundResults, CommandsGiveFiniteRows) {
    Vec x = lcg_noise(64), huge, re, im;
    const Vec z = lcg_noise(128);
    for (double v : x) huge.push_back(std::ldexp(v, 520));
    for (int i = 0; i < 64; ++i) {
        re.push_back(z[2 * i]);
        im.push_back(z[2 * i + 1]);
    }
    using namespace emdtest;
    const struct {
        const char *command;
        std::vector<Arg> args;
        double bound;  // on every row's largest magnitude
    } cases[] = {
        {"emdc_fix", {E(), R(x), S(20000)}, 8 * largest(x)},
        {"cemdc_fix", {E(), C(re, im), S(6000)}, 8},
        {"cemdc2_fix", {E(), C(re, im), S(6000)}, 8},
        {"eemdc", {E(), R(huge), S(0.2), S(4)}, 8 * largest(huge)},
        {"ceemdanc", {E(), R(huge), S(0.2), S(4)}, 8 * largest(huge)},
    };
    for (const auto &c : cases) {
        emdh::Host host(emd_c_);
        push(c.args);
        const emdh::Outcome out = host.run(c.command, 1);
        ASSERT_TRUE(out.clean()) << c.command << ": " << out.error();
        const emdh::Matrix &m = out.outputs[0];
        for (int k = 0; k < m.rows; ++k) {
            Vec row = m.row(k);
            if (m.complex) {
                const Vec i = m.imag_row(k);
                row.insert(row.end(), i.begin(), i.end());
            }
            ASSERT_TRUE(all_finite({row})) << c.command << " row " << k;
            EXPECT_LE(largest(row), c.bound) << c.command << " row " << k;
        }
    }
}

// Three bursts of two partials, silent gaps between them and zero padding
// at both ends, as n (re, im) pairs; silent[i] marks the silence.
Vec bursts(std::vector<bool> &silent) {
    Vec z;
    auto quiet = [&](int count) {
        for (int i = 0; i < count; ++i) {
            z.insert(z.end(), {0.0, 0.0});
            silent.push_back(true);
        }
    };
    quiet(150);
    for (int b = 0; b < 3; ++b) {
        for (int i = 0; i < 400; ++i) {
            const double a = 0.4 + std::sin(M_PI * i / 400), p = 2 * M_PI * i / (18 + 5 * b);
            z.push_back(a * std::cos(p) + 0.5 * std::cos(3.3 * p));
            z.push_back(a * std::sin(p) + 0.5 * std::sin(3.3 * p));
            silent.push_back(false);
        }
        quiet(b < 2 ? 250 : 150);
    }
    return z;
}

TEST(SoundResults, SilenceStaysSilent) {
    std::vector<bool> silent;
    const Vec z = bursts(silent);
    const std::size_t n = silent.size();
    Vec x;
    for (std::size_t i = 0; i < n; ++i) x.push_back(z[2 * i]);
    for (int kind : {EMD_REAL, EMD_COMPLEX_CURVES, EMD_COMPLEX_PROJECTIONS})
        for (int ending : {EMD_STOPPING_TEST, EMD_FIXED_ITERATIONS}) {
            const bool complex = kind != EMD_REAL;
            const Vec &v = complex ? z : x;
            const std::size_t per = complex ? 2 : 1;
            const Decomposition d = decompose(kind, options(ending), v);
            const std::string name = std::to_string(kind) + "/" + std::to_string(ending);
            ASSERT_EQ(d.status, EMD_OK) << name;
            ASSERT_GE(d.rows, 3) << name;
            double signal = 0, rows = 0;
            for (double s : v) signal += s * s;
            for (int k = 0; k < d.rows; ++k)
                for (std::size_t i = 0; i < v.size(); ++i) {
                    rows += d.row[k][i] * d.row[k][i];
                    // Zero in every IMF, its value in the residue.
                    if (silent[i / per]) ASSERT_EQ(d.row[k][i], 0.0) << name << " row " << k << " sample " << i / per;
                }
            EXPECT_GE(rows, 0.8 * signal) << name;
            EXPECT_LE(rows, 1.3 * signal) << name;
        }

    // A command gives the engine's rows.
    emdh::Host host(emd_c_);
    emdtest::push({emdtest::E(), emdtest::R(x)});
    const emdh::Outcome out = host.run("emdc_fix", 2);
    ASSERT_TRUE(out.clean()) << out.error();
    const Decomposition d = decompose(EMD_REAL, options(EMD_FIXED_ITERATIONS), x);
    ASSERT_EQ(out.outputs[0].rows, d.rows);
    for (int k = 0; k < d.rows; ++k) EXPECT_EQ(out.outputs[0].row(k), d.row[k]) << k;
}

}  // namespace
