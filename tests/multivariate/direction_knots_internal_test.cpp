// The extrema of a direction searched segment by segment and joined: the
// same lists as one pass over the samples by the run rule, whatever the
// order the segments are searched in, for runs across, on and longer than
// the segments' bounds; and a share too small for a segment is reported,
// with the true counts. The splines solved in panels of channels give the
// same envelopes as in one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/multivariate/direction_knots.h"
#include "core/runs.h"

namespace {

using emd::detail::DirectionKnots;
using Vec = std::vector<double>;
using Ints = std::vector<int>;

struct Found {
    Ints minima, maxima;
    bool usable = false, overflow = false;
};

// One pass of the run rule over x.
Found one_pass(const Vec &x) {
    Found f;
    emd::detail::list_extrema_with_runs(
        static_cast<int>(x.size()), [&](int i) { return x[static_cast<std::size_t>(i)]; },
        [&](int kind, int i) { (kind == emd::detail::kRunMaxima ? f.maxima : f.minima).push_back(i); });
    return f;
}

// x as one channel on the direction (1), its segments searched last first.
Found by_segments(const Vec &x, int share) {
    const int n = static_cast<int>(x.size());
    const int segments = emd::detail::knot_segments(n);
    const std::size_t slots = emd::detail::list_slots(n, share);
    Vec ux(slots), uv(slots), lx(slots), lv(slots), t(x.size());
    Ints uat(slots), lat(slots), found(2 * static_cast<std::size_t>(segments));
    for (int i = 0; i < n; ++i) t[static_cast<std::size_t>(i)] = i;
    DirectionKnots k;
    k.upper = {ux.data(), uv.data(), uat.data()};
    k.lower = {lx.data(), lv.data(), lat.data()};
    k.found = found.data();
    k.segment_slots = share;
    const double one = 1.0;
    const double *direction = &one;
    DirectionKnots *lists = &k;
    for (int s = segments - 1; s >= 0; --s)
        emd::detail::find_segment_extrema(t.data(), x.data(), n, 1, &direction, 1, &lists, s);
    emd::detail::join_direction_knots(t.data(), x.data(), n, 1, direction, k);
    Found f;
    f.usable = k.usable;
    f.overflow = k.overflow;
    const int from = k.usable ? k.first : 2;
    if (!k.overflow) {
        f.maxima.assign(uat.begin() + from, uat.begin() + from + k.upper.listed);
        f.minima.assign(lat.begin() + from, lat.begin() + from + k.lower.listed);
    } else {
        f.maxima.resize(static_cast<std::size_t>(k.upper.listed));
        f.minima.resize(static_cast<std::size_t>(k.lower.listed));
    }
    return f;
}

Vec tone(int n) {
    Vec x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = std::sin(0.013 * i) + 0.3 * std::sin(0.11 * i);
    return x;
}

void flat(Vec &x, int from, int to, double v) {
    for (int i = from; i < to; ++i) x[static_cast<std::size_t>(i)] = v;
}

TEST(DirectionKnots, SegmentsJoinedListTheOnePassExtrema) {
    constexpr int S = emd::detail::kSegmentSamples;
    std::mt19937_64 draw(3);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    Vec noise(3 * S + 100);
    for (double &v : noise) v = uniform(draw);
    // Plateaus above their neighbours (maxima at their middles), below
    // (minima) and steps, placed on the segments' bounds.
    Vec runs = tone(5 * S + 500);
    flat(runs, S - 7, S + 9, 3.0);              // a maximum across a bound
    flat(runs, 2 * S - 6, 2 * S, -3.0);         // a minimum ending on a bound
    flat(runs, 2 * S, 2 * S + 5, 4.0);          // a maximum starting on one
    flat(runs, 3 * S - 3, 3 * S + 1, 6.0);      // one sample past a bound
    flat(runs, 3 * S + 300, 4 * S + 400, 5.0);  // longer than a segment
    Vec steps = tone(2 * S + 50);
    flat(steps, S - 3, S + 3, 0.5);
    flat(steps, S + 3, S + 40, 0.7);
    Vec quantised = tone(4 * S + 1);
    for (double &v : quantised) v = std::round(v * 4.0) / 4.0;
    Vec short_one = tone(700);
    Vec end_run = tone(2 * S + 30);
    flat(end_run, S + 10, 2 * S + 30, 2.0);  // a run to the last sample: no extremum
    struct Case {
        const char *name;
        const Vec &x;
    } cases[] = {{"noise", noise},       {"plateaus on the bounds", runs}, {"steps", steps},
                 {"quantised", quantised}, {"one segment", short_one},     {"run to the end", end_run}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Found want = one_pass(c.x);
        const Found got = by_segments(c.x, emd::detail::full_segment_slots(static_cast<int>(c.x.size())));
        EXPECT_FALSE(got.overflow);
        EXPECT_TRUE(got.usable);
        EXPECT_EQ(got.maxima, want.maxima);
        EXPECT_EQ(got.minima, want.minima);
    }
    // Shares too small: reported, with the counts of every segment.
    const Found want = one_pass(noise);
    const Found got = by_segments(noise, 100);
    EXPECT_TRUE(got.overflow);
    EXPECT_FALSE(got.usable);
    EXPECT_EQ(got.maxima.size(), want.maxima.size());
    EXPECT_EQ(got.minima.size(), want.minima.size());
}

}  // namespace

namespace {

// A direction's splines solved in panels of any width and evaluated: the
// same bits as in one panel of every channel.
TEST(DirectionKnots, PanelsOfAnyWidthGiveTheSameEnvelopes) {
    constexpr int N = 6, n = 3000;
    std::mt19937_64 draw(5);
    std::normal_distribution<double> normal;
    Vec z(static_cast<std::size_t>(N) * n), t(n);
    for (int i = 0; i < n; ++i) {
        t[static_cast<std::size_t>(i)] = i;
        for (int c = 0; c < N; ++c)
            z[static_cast<std::size_t>(i) * N + c] = std::sin(0.05 * i * (1 + 0.2 * c)) + 0.1 * normal(draw);
    }
    const double direction[N] = {0.5, -0.3, 0.4, 0.2, -0.6, 0.3};
    const int share = emd::detail::full_segment_slots(n);
    const std::size_t slots = emd::detail::list_slots(n, share);
    Vec ux(slots), uv(slots), lx(slots), lv(slots);
    Ints uat(slots), lat(slots), found(2 * static_cast<std::size_t>(emd::detail::knot_segments(n)));
    DirectionKnots k;
    k.upper = {ux.data(), uv.data(), uat.data()};
    k.lower = {lx.data(), lv.data(), lat.data()};
    k.found = found.data();
    k.segment_slots = share;
    const double *d = direction;
    DirectionKnots *lists = &k;
    for (int s = 0; s < emd::detail::knot_segments(n); ++s)
        emd::detail::find_segment_extrema(t.data(), z.data(), n, N, &d, 1, &lists, s);
    emd::detail::join_direction_knots(t.data(), z.data(), n, N, d, k);
    ASSERT_TRUE(k.usable);
    std::vector<Vec> storage;
    auto envelopes = [&](int width) {
        Vec acc(z.size()), amplitude(n);
        for (emd::detail::KnotList *list : {&k.upper, &k.lower}) {
            storage.emplace_back(emd::detail::kFactors * static_cast<std::size_t>(list->count));
            list->f = storage.back().data();
            storage.emplace_back(static_cast<std::size_t>(list->count) * N);
            list->m = storage.back().data();
            list->width = width;
            emd::detail::factor_knots(*list);
            for (int c0 = 0; c0 < N; c0 += width)
                emd::detail::solve_channels(z.data(), N, c0, std::min(N, c0 + width), *list);
        }
        emd::detail::add_envelopes(t.data(), n, 0, n, k, z.data(), N, acc.data(), amplitude.data());
        acc.insert(acc.end(), amplitude.begin(), amplitude.end());
        return acc;
    };
    const Vec whole = envelopes(N);
    for (int width : {4, 2}) {
        const Vec panels = envelopes(width);
        EXPECT_EQ(std::memcmp(panels.data(), whole.data(), whole.size() * sizeof(double)), 0) << width;
    }
}

}  // namespace
