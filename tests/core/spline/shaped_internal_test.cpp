// The other splines' curves on small knot lists, against what each kind
// must reproduce or keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/spline/shaped.h"

namespace {

using emd::detail::shaped_envelope;
using emd::detail::SplineKind;
using Vec = std::vector<double>;

// Runs one kind of spline through the knots and returns its values at the instants t. Only x's
// length is passed on, so y must be as long as x. The slopes and scratch buffers hold one element
// per knot and are dropped after the call.
Vec curve(SplineKind kind, const Vec &x, const Vec &y, const Vec &t) {
    Vec out(t.size()), slopes(x.size()), scratch(x.size());
    shaped_envelope(kind, x.data(), y.data(), static_cast<int>(x.size()), t.data(), static_cast<int>(t.size()),
                    out.data(), slopes.data(), scratch.data());
    return out;
}

// Both ends are included, so count must be at least 2: the step divides by count - 1. For example
// instants(-1, 3, 9) steps by 0.5.
Vec instants(double from, double to, int count) {
    Vec t(count);
    for (int i = 0; i < count; ++i) t[i] = from + (to - from) * i / (count - 1);
    return t;
}

TEST(ShapedSpline, NotAKnotReproducesACubicOnUnevenKnotsAndPastThem) {
    // A natural spline cannot: its curvature is zero at the outer knots.
    auto cubic = [](double v) { return 0.3 * v * v * v - 1.1 * v * v + 0.4 * v - 2.0; };
    // The second list has four knots, where the conditions at the two inner knots join all three
    // intervals into one cubic.
    for (const Vec &x : {Vec{-1.0, 0.2, 0.5, 1.7, 2.0, 3.1}, Vec{0.0, 1.0, 3.0, 3.5}}) {
        Vec y;
        for (double v : x) y.push_back(cubic(v));
        // Half a unit past each outer knot, so the end pieces must continue the same cubic outside
        // the list.
        const Vec t = instants(x.front() - 0.5, x.back() + 0.5, 97);
        const Vec out = curve(SplineKind::not_a_knot, x, y, t);
        for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(out[i], cubic(t[i]), 1e-11) << t[i];
    }
}

TEST(ShapedSpline, EachKindPassesThroughItsKnotsAndReproducesALine) {
    const Vec x = {0.0, 0.7, 1.0, 2.4, 3.0, 4.5, 5.0};
    Vec line;
    for (double v : x) line.push_back(2.0 - 0.5 * v);
    // Changes of direction and one flat pair (2.0, 2.0), so the knots are not met merely because
    // the data is easy.
    const Vec bumpy = {0.0, 1.0, -0.5, 2.0, 2.0, 0.3, 1.0};
    const Vec t = instants(-1.0, 6.0, 71);
    for (SplineKind kind : {SplineKind::not_a_knot, SplineKind::pchip, SplineKind::akima}) {
        // The knots themselves serve as the instants, so value k must come back as bumpy[k].
        const Vec on_knots = curve(kind, x, bumpy, x);
        for (std::size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(on_knots[k], bumpy[k], 1e-14);
        const Vec out = curve(kind, x, line, t);
        for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(out[i], 2.0 - 0.5 * t[i], 1e-13);
    }
}

TEST(ShapedSpline, PchipStaysWithinEachIntervalsKnotsAndKeepsMonotoneData) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> step(0.05, 2.0), value(-3.0, 3.0);
    Vec x = {0.0}, y = {value(random)};
    for (int k = 1; k < 40; ++k) {
        x.push_back(x.back() + step(random));
        y.push_back(value(random));
    }
    // Stays between the outer knots, since the bounds below are those of the interval around each
    // instant.
    const Vec t = instants(x.front(), x.back(), 4001);
    const Vec out = curve(SplineKind::pchip, x, y, t);
    // The instants rise, so the interval index k only moves forward. It stops at 38 for the 40
    // knots, which keeps k + 1 a valid knot. An instant equal to a knot stays in the interval on
    // its left, whose bounds include that knot's value.
    std::size_t k = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        while (k + 2 < x.size() && t[i] > x[k + 1]) ++k;
        EXPECT_GE(out[i], std::min(y[k], y[k + 1]) - 1e-12) << t[i];
        EXPECT_LE(out[i], std::max(y[k], y[k + 1]) + 1e-12) << t[i];
    }
    // Rising data, in steps from flat to steep.
    Vec rising = {0.0};
    // Each fourth step is 0, a flat stretch; the others grow with j, up to 78 at j = 39.
    for (std::size_t j = 1; j < x.size(); ++j) rising.push_back(rising.back() + (j % 4 == 0 ? 0.0 : step(random) * j));
    const Vec up = curve(SplineKind::pchip, x, rising, t);
    for (std::size_t i = 1; i < t.size(); ++i) EXPECT_GE(up[i], up[i - 1] - 1e-12);
}

TEST(ShapedSpline, FewKnotsGiveTheirOneCurve) {
    const Vec t = instants(-1.0, 3.0, 9);
    for (SplineKind kind : {SplineKind::not_a_knot, SplineKind::pchip, SplineKind::akima}) {
        const Vec one = curve(kind, {1.0}, {4.0}, t);
        for (double v : one) EXPECT_EQ(v, 4.0);
        const Vec two = curve(kind, {0.0, 2.0}, {1.0, 2.0}, t);
        // The line through (0, 1) and (2, 2), also outside the knots: 0.5 at t = -1.
        for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(two[i], 1.0 + 0.5 * t[i], 1e-14);
        // With no knots there is no curve, and the values are NaN rather than zero.
        EXPECT_TRUE(std::isnan(curve(kind, {}, {}, t)[0]));
    }
    // Not-a-knot through three knots is their parabola.
    const Vec parabola = curve(SplineKind::not_a_knot, {0.0, 1.0, 3.0}, {0.0, 1.0, 9.0}, t);
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(parabola[i], t[i] * t[i], 1e-13);
}

TEST(ShapedSpline, NamesAreTheFourKinds) {
    struct Case {
        const char *name;
        bool known;
        SplineKind kind;
    };
    for (const Case c : {Case{"natural", true, SplineKind::natural}, Case{"not-a-knot", true, SplineKind::not_a_knot},
                         Case{"pchip", true, SplineKind::pchip}, Case{"akima", true, SplineKind::akima},
                         Case{"Natural", false, {}}, Case{"not_a_knot", false, {}}, Case{"", false, {}}}) {
        SplineKind kind = SplineKind::natural;
        EXPECT_EQ(emd::detail::spline_kind_from_name(c.name, kind), c.known) << c.name;
        if (c.known) {
            // The name goes to a kind and back to the same name, so the two functions must stay in
            // step when a kind is added.
            EXPECT_EQ(kind, c.kind);
            EXPECT_STREQ(emd::detail::spline_kind_name(kind), c.name);
        }
    }
    SplineKind kind;
    EXPECT_FALSE(emd::detail::spline_kind_from_name(nullptr, kind));
}

}  // namespace
