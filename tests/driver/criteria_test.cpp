// The stopping criteria of the engine's stopping test and its iteration
// cap, for real and complex signals: each stops where its rule, worked out
// here from the candidates of a fixed number of iterations, says it must;
// their refusals; the same bits for any thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "bits.h"
#include "emd.h"
#include "signals.h"

namespace {

using Vec = std::vector<double>;

// What is kept of a run after its workspace and result are freed. Entry k of rows and of
// iterations belong together; both stay empty unless status is EMD_OK.
struct Outcome {
    int status = EMD_OK;
    std::vector<Vec> rows;
    std::vector<int> iterations;
};

// x: n real samples (EMD_REAL), or n (re, im) pairs for a complex kind.
Outcome decompose(const Vec &x, const emd_options &o, int threads = 1, int kind = EMD_REAL) {
    Outcome out;
    emd_workspace *ws = nullptr;
    // The workspace counts samples, not doubles: a complex signal of 6000 doubles has 3000.
    const std::size_t n = kind == EMD_REAL ? x.size() : x.size() / 2;
    out.status = emd_workspace_create(&ws, n, kind, o.nbphases, threads);
    // Zeroed first, so that its fields are defined even when the workspace could not be made and
    // no decomposition ran.
    emd_result r{};
    if (out.status == EMD_OK)
        out.status = kind == EMD_REAL ? emd_decompose(ws, nullptr, x.data(), &o, &r)
                                      : emd_decompose_complex(ws, nullptr, x.data(), &o, &r);
    for (int k = 0; out.status == EMD_OK && k < r.rows; ++k) {
        // Rows lie one after the other, each as many doubles as x, so a complex row keeps its (re,
        // im) pairs. They are copied here because the result is freed below.
        out.rows.emplace_back(r.imfs + k * x.size(), r.imfs + (k + 1) * x.size());
        out.iterations.push_back(r.iterations[k]);
    }
    emd_result_free(&r);
    emd_workspace_free(ws);
    return out;
}

// Options for the first IMF alone under one criterion; the fields not set here keep what
// emd_options_init gives, and each test then sets its own limit.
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
        // The second tone sweeps: its frequency is 0.05 + 0.0004 t radians per sample, which meets
        // the first tone's 0.21 at t = 400 and ends near 1.25.
        x[i] = std::sin(0.21 * t) + 0.8 * std::sin(0.05 * t + 0.0002 * t * t) + 0.001 * t;
    }
    return x;
}

// A complex one: two rotations of opposite senses and a drifting centre,
// as (re, im) pairs.
Vec complex_signal() {
    Vec z(2 * 3000);
    for (std::size_t i = 0; i < 3000; ++i) {
        const double t = static_cast<double>(i);
        z[2 * i] = std::cos(0.21 * t) + 0.8 * std::cos(0.05 * t + 0.0002 * t * t) + 0.001 * t;
        // The minus sign turns the second rotation the other way, and 0.6 against 0.8 makes it an
        // ellipse.
        z[2 * i + 1] = std::sin(0.21 * t) - 0.6 * std::sin(0.05 * t + 0.0002 * t * t);
    }
    return z;
}

// The candidates h_0 (the signal), h_1, ... h_last of the first IMF.
std::vector<Vec> candidates(const Vec &x, int last, int kind = EMD_REAL) {
    // Each candidate comes from its own run of exactly k iterations, so h[k] is the state after k
    // siftings. The cost grows with the square of last: 40 candidates take 820 siftings.
    std::vector<Vec> h{x};
    for (int k = 1; k <= last; ++k) {
        emd_options o;
        emd_options_init(&o, EMD_FIXED_ITERATIONS);
        o.iterations = k;
        o.nb_imfs = 1;
        const Outcome r = decompose(x, o, 1, kind);
        EXPECT_EQ(r.iterations.at(0), k);
        h.push_back(r.rows.at(0));
    }
    return h;
}

// For (re, im) pairs this is the sum of |z|^2, so the complex tests use it unchanged.
double energy(const Vec &v) {
    double s = 0;
    for (double a : v) s += a * a;
    return s;
}

// Strict on both sides: a flat top counts as none, and the first and last samples are not counted.
long long extrema(const Vec &h) {
    long long k = 0;
    for (std::size_t i = 1; i + 1 < h.size(); ++i)
        k += (h[i] > h[i - 1] && h[i] > h[i + 1]) || (h[i] < h[i - 1] && h[i] < h[i + 1]);
    return k;
}

// Zero counts as positive: -1, 0, 1 is one crossing and 1, 0, 1 is none.
long long crossings(const Vec &h) {
    long long k = 0;
    for (std::size_t i = 1; i < h.size(); ++i) k += (h[i - 1] < 0) != (h[i] < 0);
    return k;
}

// Near rather than the same bits, as the two rows come from runs with different stopping modes. An
// ASSERT here leaves only this helper, not the test that called it.
void expect_near_rows(const Vec &a, const Vec &b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-9) << i;
}

TEST(Criteria, CauchyStopsAtTheFirstSmallSd) {
    const Vec x = signal();
    const std::vector<Vec> h = candidates(x, 40);
    for (double sd : {0.2, 0.01, 1e-4}) {
        // 0 means not found yet, and it ends the search at the first k that meets the rule.
        int expected = 0;
        for (int k = 1; k <= 40 && expected == 0; ++k) {
            Vec diff(x.size());
            for (std::size_t i = 0; i < x.size(); ++i) diff[i] = h[k - 1][i] - h[k][i];
            // The change made by sifting k relative to the candidate before it, not the one after;
            // the comparison is strict.
            if (energy(diff) / energy(h[k - 1]) < sd) expected = k;
        }
        // Makes sure the 40 candidates reach the stop, so that h[expected] below is a sifted
        // candidate and not the signal itself.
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
            // The run grows only if both counts equal those of the candidate before and differ
            // from each other by at most one; otherwise it starts again from 0. With s = 4, a
            // change at iteration 5 followed by steady counts stops at 9.
            settled = same && std::llabs(e - z) <= 1 ? settled + 1 : 0;
            if (settled >= s) expected = k;
        }
        // Above s, not just above 0: at least one iteration failed to count, so the rule did more
        // than count to s.
        ASSERT_GT(expected, s) << s;
        emd_options o = stopping(EMD_S_NUMBER);
        o.s_number = s;
        const Outcome r = decompose(x, o);
        ASSERT_EQ(r.status, EMD_OK);
        EXPECT_EQ(r.iterations[0], expected) << s;
        expect_near_rows(r.rows[0], h[expected]);
    }
}

// The projection of (re, im) pairs on direction k of nbphases.
Vec projection(const Vec &z, int k, int nbphases) {
    // The directions cover half a turn, since the opposite direction only changes the projection's
    // sign. With 4 phases, k = 0 gives the real part and k = 2 the negated imaginary part.
    const double phi = k * 3.141592653589793 / nbphases;
    Vec p(z.size() / 2);
    // The real part of z turned by phi.
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = std::cos(phi) * z[2 * i] - std::sin(phi) * z[2 * i + 1];
    return p;
}

// For a complex signal: SD over |h_k-1 - h_k|^2 and |h_k-1|^2, and the
// S-number counts of every direction's projection.
TEST(Criteria, ComplexKindsStopWhereTheirRuleSays) {
    const Vec z = complex_signal();
    for (int kind : {EMD_COMPLEX_CURVES, EMD_COMPLEX_PROJECTIONS}) {
        const std::vector<Vec> h = candidates(z, 40, kind);
        for (double sd : {0.05, 1e-3}) {
            int expected = 0;
            for (int k = 1; k <= 40 && expected == 0; ++k) {
                Vec diff(z.size());
                for (std::size_t i = 0; i < z.size(); ++i) diff[i] = h[k - 1][i] - h[k][i];
                if (energy(diff) / energy(h[k - 1]) < sd) expected = k;
            }
            ASSERT_GT(expected, 1) << kind << " " << sd;
            emd_options o = stopping(EMD_CAUCHY);
            o.sd = sd;
            const Outcome r = decompose(z, o, 1, kind);
            ASSERT_EQ(r.status, EMD_OK);
            EXPECT_EQ(r.iterations[0], expected) << kind << " " << sd;
            expect_near_rows(r.rows[0], h[expected]);
        }
        for (int s : {1, 3}) {
            int expected = 0, settled = 0;
            for (int k = 1; k <= 40 && expected == 0; ++k) {
                // One pair of flags for all directions: a single projection whose counts change or
                // lie apart resets the run.
                bool same = true, close = true;
                // The 4 must agree with the nbphases the options hold, which stopping() leaves at
                // the library's default; otherwise the counts here are of other projections.
                for (int d = 0; d < 4; ++d) {
                    const Vec p = projection(h[k], d, 4), before = projection(h[k - 1], d, 4);
                    same = same && extrema(p) == extrema(before) && crossings(p) == crossings(before);
                    close = close && std::llabs(extrema(p) - crossings(p)) <= 1;
                }
                settled = same && close ? settled + 1 : 0;
                if (settled >= s) expected = k;
            }
            ASSERT_GT(expected, s) << kind << " " << s;
            emd_options o = stopping(EMD_S_NUMBER);
            o.s_number = s;
            const Outcome r = decompose(z, o, 1, kind);
            ASSERT_EQ(r.status, EMD_OK);
            EXPECT_EQ(r.iterations[0], expected) << kind << " " << s;
            expect_near_rows(r.rows[0], h[expected]);
        }
    }
}

TEST(Criteria, MaxIterationsCapsEveryCriterion) {
    const Vec x = emdtest::noise(4000, 3);
    for (int criterion : {EMD_THRESHOLD, EMD_CAUCHY, EMD_S_NUMBER}) {
        emd_options o = stopping(criterion);
        // The ratio of energies is never negative, so it cannot fall strictly below 0.
        o.sd = 0;  // never met
        o.threshold = 1e-9;
        o.tolerance = 0;
        // Far more settled iterations than either cap below allows.
        o.s_number = 1000000;
        o.max_iterations = 7;
        const Outcome r = decompose(x, o);
        ASSERT_EQ(r.status, EMD_OK);
        EXPECT_EQ(r.iterations[0], 7) << criterion;
    }
    // The complex kinds too, past the 1000 iterations of c_stop_sifting.
    Vec z(2 * 400);
    // The first 800 samples of x make 400 pairs: one half the real parts, the next the imaginary
    // parts.
    for (std::size_t i = 0; i < 400; ++i) z[2 * i] = x[i], z[2 * i + 1] = x[i + 400];
    for (int kind : {EMD_COMPLEX_CURVES, EMD_COMPLEX_PROJECTIONS})
        for (int criterion : {EMD_THRESHOLD, EMD_CAUCHY, EMD_S_NUMBER})
            for (int cap : {7, 1100}) {
                emd_options o = stopping(criterion);
                o.sd = 0;
                o.threshold = 1e-9;
                o.tolerance = 0;
                o.s_number = 1000000;
                o.max_iterations = cap;
                const Outcome r = decompose(z, o, 1, kind);
                ASSERT_EQ(r.status, EMD_OK);
                EXPECT_EQ(r.iterations[0], cap) << kind << " " << criterion;
            }
    emd_options fixed;
    emd_options_init(&fixed, EMD_FIXED_ITERATIONS);
    fixed.iterations = 10;
    fixed.max_iterations = 4;
    // The cap also holds when a fixed count is asked for: of the 10 iterations only 4 are done.
    const Outcome r = decompose(x, fixed);
    for (std::size_t k = 0; k + 1 < r.iterations.size(); ++k) EXPECT_LE(r.iterations[k], 4);
    EXPECT_EQ(r.iterations[0], 4);
}

TEST(Criteria, RefusesBadValuesForEveryKind) {
    // One bad setting, applied to options that are otherwise valid. The lambdas below capture
    // nothing, so they convert to this plain function pointer.
    struct Bad {
        const char *name;
        void (*set)(emd_options &);
    };
    // The bad sd and s_number come with the criterion that uses them, so the refusal concerns a
    // value in use. NaN has its own case because it compares false with everything, so a test for
    // sd < 0 alone would let it pass.
    const Bad bad[] = {
        {"unknown criterion", [](emd_options &o) { o.criterion = 3; }},
        {"negative criterion", [](emd_options &o) { o.criterion = -1; }},
        {"negative sd", [](emd_options &o) { o.criterion = EMD_CAUCHY, o.sd = -0.1; }},
        {"NaN sd", [](emd_options &o) { o.criterion = EMD_CAUCHY, o.sd = NAN; }},
        {"s_number 0", [](emd_options &o) { o.criterion = EMD_S_NUMBER, o.s_number = 0; }},
        {"max_iterations 0", [](emd_options &o) { o.max_iterations = 0; }},
    };
    const Vec x = emdtest::noise(500, 1);
    // 1000 doubles, so the complex kinds get 500 pairs.
    const Vec z = emdtest::noise(1000, 2);
    for (const Bad &b : bad) {
        // Fresh options each time, so no bad value is left over from the case before.
        emd_options o = stopping(EMD_THRESHOLD);
        b.set(o);
        EXPECT_EQ(decompose(x, o).status, EMD_ERR_ARGUMENT) << b.name;
        EXPECT_EQ(decompose(z, o, 1, EMD_COMPLEX_CURVES).status, EMD_ERR_ARGUMENT) << b.name;
        EXPECT_EQ(decompose(z, o, 1, EMD_COMPLEX_PROJECTIONS).status, EMD_ERR_ARGUMENT) << b.name;
    }
}

TEST(Criteria, SameBitsForAnyThreadCount) {
    const Vec x = emdtest::noise(100000, 5);
    for (int criterion : {EMD_CAUCHY, EMD_S_NUMBER}) {
        emd_options o = stopping(criterion);
        // Replaces the single IMF of stopping(), so that the comparison is not held to the first
        // one.
        o.nb_imfs = 0;
        const Outcome one = decompose(x, o, 1), many = decompose(x, o, 6);
        // Stops the test if the counts differ, since the loop below indexes both results by the
        // same k.
        ASSERT_EQ(one.rows.size(), many.rows.size());
        // A sum that rounded differently with the split between threads could cross the limit at
        // another iteration, which would show here before it shows in the rows.
        EXPECT_EQ(one.iterations, many.iterations);
        for (std::size_t k = 0; k < one.rows.size(); ++k) EXPECT_TRUE(emdtest::same_bits(one.rows[k], many.rows[k]));
    }
}

}  // namespace
