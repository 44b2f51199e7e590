// The natural cubic spline against worked values and a dense solve of its
// own system, evaluated wherever the envelopes need it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "signals.h"
#include "emd_c.h"

namespace {

using Vec = std::vector<double>;

struct Spline {
    Vec out, d2, sweep;
};

// Exactly sized arrays, so a read or write past them shows under the sanitizers.
Spline run(const Vec &x, const Vec &y, const Vec &t) {
    Spline s{Vec(t.size(), -7.0), Vec(x.size(), -7.0), Vec(x.size(), -7.0)};
    interpolation(s.out.data(), x.data(), y.data(), static_cast<int>(x.size()), t.data(),
                  static_cast<int>(t.size()), s.d2.data(), s.sweep.data());
    return s;
}

// Second derivatives of the natural spline by Gaussian elimination of the
// full system h[i-1] M[i-1] + 2 (h[i-1] + h[i]) M[i] + h[i] M[i+1] = 6 (s[i] - s[i-1]).
std::vector<long double> dense_second_derivatives(const Vec &x, const Vec &y) {
    const std::size_t nk = x.size();
    std::vector<std::vector<long double>> a(nk, std::vector<long double>(nk + 1, 0.0L));
    a[0][0] = 1;
    a[nk - 1][nk - 1] = 1;
    for (std::size_t i = 1; i + 1 < nk; ++i) {
        const long double h0 = (long double)x[i] - x[i - 1], h1 = (long double)x[i + 1] - x[i];
        a[i][i - 1] = h0;
        a[i][i] = 2 * (h0 + h1);
        a[i][i + 1] = h1;
        a[i][nk] = 6 * (((long double)y[i + 1] - y[i]) / h1 - ((long double)y[i] - y[i - 1]) / h0);
    }
    for (std::size_t c = 0; c < nk; ++c) {
        std::size_t p = c;
        for (std::size_t r = c + 1; r < nk; ++r)
            if (std::fabs((double)a[r][c]) > std::fabs((double)a[p][c])) p = r;
        std::swap(a[c], a[p]);
        for (std::size_t r = 0; r < nk; ++r) {
            if (r == c || a[r][c] == 0) continue;
            const long double f = a[r][c] / a[c][c];
            for (std::size_t k = c; k <= nk; ++k) a[r][k] -= f * a[c][k];
        }
    }
    std::vector<long double> m(nk);
    for (std::size_t i = 0; i < nk; ++i) m[i] = a[i][nk] / a[i][i];
    return m;
}

// The spline at tau on the interval the envelopes use: the lowest k with
// tau < x[k + 1], never above the last interval.
long double oracle_value(const Vec &x, const Vec &y, const std::vector<long double> &m, double tau) {
    std::size_t k = 0;
    while (k + 2 < x.size() && !(tau < x[k + 1])) ++k;
    const long double h = (long double)x[k + 1] - x[k];
    const long double a = ((long double)x[k + 1] - tau) / h, b = (tau - (long double)x[k]) / h;
    return a * y[k] + b * y[k + 1] + ((a * a * a - a) * m[k] + (b * b * b - b) * m[k + 1]) * h * h / 6;
}

TEST(Interpolation, WorkedValues) {
    // Knots (2, 3, 5, 8, 9): 0 and 1 lie before the first knot and are
    // extrapolated on the first interval.
    const Vec x{2, 3, 5, 8, 9}, y{1, -1, 2, 0, 1};
    const Vec t{0, 1, 2, 2.5, 3, 4, 6, 8, 8.5};
    const Spline s = run(x, y, t);
    EXPECT_NEAR(s.out[0], 0.5355, 1e-4);
    EXPECT_NEAR(s.out[1], 3.0, 1e-12);
    EXPECT_EQ(s.out[2], 1.0);
    EXPECT_EQ(s.out[4], -1.0);
    EXPECT_EQ(s.out[7], 0.0);
    EXPECT_EQ(s.d2[0], 0.0);
    EXPECT_EQ(s.d2[4], 0.0);
    EXPECT_EQ(s.sweep[0], 0.0);
}

TEST(Interpolation, ExactCases) {
    struct Case {
        const char *name;
        Vec x, y, t, expected;
    };
    const Case cases[] = {
        {"two knots draw their line", {1, 3}, {2, 6}, {0, 1, 2, 3, 4}, {0, 2, 4, 6, 8}},
        {"equal values stay flat", {-2, 0, 1, 4, 7}, {3, 3, 3, 3, 3}, {-2, -1, 0.5, 4, 6.9, 7}, {3, 3, 3, 3, 3, 3}},
        {"one knot is a constant", {5}, {-1.5}, {0, 5, 9}, {-1.5, -1.5, -1.5}},
    };
    for (const Case &c : cases) {
        const Spline s = run(c.x, c.y, c.t);
        for (std::size_t i = 0; i < c.t.size(); ++i) EXPECT_NEAR(s.out[i], c.expected[i], 1e-14) << c.name << " at " << i;
        for (double m : s.d2) EXPECT_EQ(m, 0.0) << c.name;
    }
}

TEST(Interpolation, NoKnotsLeaveTheOutputAlone) {
    Vec out(3, 9.0);
    const Vec t{0, 1, 2};
    interpolation(out.data(), nullptr, nullptr, 0, t.data(), 3, nullptr, nullptr);
    EXPECT_EQ(out, Vec(3, 9.0));
}

// Random knots (sorted, some close, some far), values and instants reaching
// before the first knot and past the last.
struct Problem {
    Vec x, y, t;
};

// Gaps and instants are multiples of 1/64, so a shift by a large whole
// number moves them exactly.
Problem random_problem(emdtest::Numbers &rng, int nk, double offset) {
    auto sixty_fourths = [](emdtest::Numbers &g) { return 3 + g.below(190); };
    auto value = [](emdtest::Numbers &g) { return 5.0 * g.symmetric(); };
    Problem p;
    double at = offset;
    for (int k = 0; k < nk; ++k) {
        p.x.push_back(at);
        p.y.push_back(value(rng));
        at += sixty_fourths(rng) / 64.0;
    }
    for (double tau = p.x.front() - 2.0; tau < p.x.back() + 2.0; tau += 11 / 64.0) p.t.push_back(tau);
    // Every knot is an instant too.
    p.t.insert(p.t.end(), p.x.begin(), p.x.end());
    std::sort(p.t.begin(), p.t.end());
    return p;
}

TEST(Interpolation, MatchesADenseSolveOverManySizes) {
    emdtest::Numbers rng(7);
    for (int nk = 2; nk <= 160; ++nk) {
        const Problem p = random_problem(rng, nk, 0.0);
        const Spline s = run(p.x, p.y, p.t);
        const auto m = dense_second_derivatives(p.x, p.y);
        double scale = 1.0;
        for (long double v : m) scale = std::max(scale, std::fabs((double)v));
        for (int k = 0; k < nk; ++k)
            ASSERT_NEAR(s.d2[k], (double)m[k], 1e-12 * scale) << "nk " << nk << " knot " << k;
        for (std::size_t i = 0; i < p.t.size(); ++i)
            ASSERT_NEAR(s.out[i], (double)oracle_value(p.x, p.y, m, p.t[i]), 1e-11 * scale)
                << "nk " << nk << " instant " << p.t[i];
    }
}

TEST(Interpolation, KnotsKeepTheirValues) {
    emdtest::Numbers rng(11);
    for (int nk : {2, 3, 4, 17, 200}) {
        const Problem p = random_problem(rng, nk, 0.0);
        const Spline s = run(p.x, p.y, p.x);
        for (int k = 0; k < nk; ++k) {
            const double ulps = std::fabs(s.out[k] - p.y[k]) / std::nextafter(std::fabs(p.y[k]), INFINITY);
            EXPECT_LE(std::fabs(s.out[k] - p.y[k]), 4 * std::numeric_limits<double>::epsilon() * std::fabs(p.y[k]))
                << "nk " << nk << " knot " << k << " (" << ulps << ")";
        }
        // The last knot exactly, though it has no interval of its own.
        EXPECT_EQ(s.out[nk - 1], p.y[nk - 1]) << nk;
    }
}

TEST(Interpolation, LargeInstantsKeepTheirAccuracy) {
    // The same knots shifted by 1e9 (exactly): the curve must not move.
    emdtest::Numbers rng(3);
    const Problem near = random_problem(rng, 400, 0.0);
    Problem far = near;
    for (double &v : far.x) v += 1e9;
    for (double &v : far.t) v += 1e9;
    const Spline a = run(near.x, near.y, near.t);
    const Spline b = run(far.x, far.y, far.t);
    for (std::size_t i = 0; i < near.t.size(); ++i) ASSERT_NEAR(a.out[i], b.out[i], 1e-13) << i;
}

TEST(Interpolation, InstantsPastTheLastKnotAreExtrapolated) {
    const Vec x{-2, 0, 1, 2, 4, 5}, y{1, 1, 1, 0.5, 1, 1};
    const Vec t{3, 4.5, 5, 5.5, 6, 8};
    const Spline s = run(x, y, t);
    const auto m = dense_second_derivatives(x, y);
    EXPECT_EQ(s.out[2], 1.0);
    for (std::size_t i = 0; i < t.size(); ++i)
        EXPECT_NEAR(s.out[i], (double)oracle_value(x, y, m, t[i]), 1e-13) << t[i];
}

}  // namespace
