// Results an analyst checks first, through the engine for every kind: a
// signal that is already an IMF comes back as one; finite samples give
// finite rows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "emd.h"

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

}  // namespace
