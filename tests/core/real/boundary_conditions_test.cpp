// The mirror extension: worked cases for each kind of end, and the
// symmetries that tie the twelve cases together (a reversed signal swaps
// the ends, a negated one swaps the kinds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "signals.h"
#include "emd_c.h"

namespace {

using Vec = std::vector<double>;

// Only the entries counted by the record, without the sentinel slots, so whole vectors can be
// compared.
struct Extended {
    Vec min_time, min_value, max_time, max_value;
};

// extr then boundary_conditions, over exactly sized arrays of n + 4.
Extended extend(const Vec &t, const Vec &x) {
    // extr lists its extrema from slot 2 on, and the extension adds up to two points per kind at
    // each end. That makes n + 4 slots enough, since at most n - 2 samples can be extrema.
    const std::size_t size = x.size() + 4;
    Vec a(size, -99), b(size, -99), c(size, -99), d(size, -99);
    extr_record r{};
    r.min_time = a.data();
    r.min_value = b.data();
    r.max_time = c.data();
    r.max_value = d.data();
    const int n = static_cast<int>(x.size());
    // This must run first: it fills the extrema and the counts that the extension reads and then
    // updates.
    extr(t.data(), x.data(), n, &r);
    boundary_conditions(t.data(), x.data(), n, &r);
    // After the extension the points start at slot 0, even when only one was added in front. The
    // copies are needed because the record points into local vectors.
    return {Vec(a.begin(), a.begin() + r.min_count), Vec(b.begin(), b.begin() + r.min_count),
            Vec(c.begin(), c.begin() + r.max_count), Vec(d.begin(), d.begin() + r.max_count)};
}

// Sample i gets the instant i + 1, so the expected times below read as positions counted from one.
Vec from_one(std::size_t n) {
    Vec t;
    for (std::size_t i = 1; i <= n; ++i) t.push_back(static_cast<double>(i));
    return t;
}

TEST(BoundaryConditions, WorkedCases) {
    struct Case {
        const char *name;
        Vec x;
        Extended expected;
    };
    // Value lists shared by the cases in which all nine points of a kind are equal.
    const Vec minus9(9, -1.0), plus9(9, 1.0);
    // In the first case the front mirrors about the maximum at 2: the minima 3 and 5 go to 1 and
    // -1, the maxima 4 and 6 to 0 and -2. In the fourth, mirroring about the minimum at 5 would
    // bring the maximum 8 only to 2, short of the first instant. The axis becomes instant 1
    // instead, and the minima 5 and 7 go to -3 and -5.
    const Case cases[] = {
        {"axis on the nearest extremum at both ends (B2, D2)",
         {0.5, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, -0.5},
         {{-1, 1, 3, 5, 7, 9, 11, 13, 15}, minus9, {-2, 0, 2, 4, 6, 8, 10, 12, 14}, plus9}},
        {"first sample becomes a maximum (A1)",
         {2, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, -0.5},
         {{-3, -1, 3, 5, 7, 9, 11, 13, 15}, minus9, {-2, 1, 4, 6, 8, 10, 12, 14}, {1, 2, 1, 1, 1, 1, 1, 1}}},
        {"last sample becomes a minimum (C1)",
         {0.5, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -3},
         {{-1, 1, 3, 5, 7, 9, 11, 13, 15}, {-1, -1, -1, -1, -1, -1, -1, -3, -1},
          {-2, 0, 2, 4, 6, 8, 10, 12, 14, 16}, Vec(10, 1.0)}},
        {"axis on the end instants (A3, C3)",
         {0.5, 0.45, 0.4, 0.3, -1, 1, -1, 1, -1, 1, -0.5, -0.6, -0.7, -0.8},
         {{-5, -3, 5, 7, 9, 19, 21}, Vec(7, -1.0), {-6, -4, 6, 8, 10, 18, 20}, Vec(7, 1.0)}},
        {"first sample equal to the first maximum (A1)",
         {1, 0.45, 0.4, 0.3, -1, 1, -1, 1, -1, 1, -0.5, -0.6, -0.7, -0.8},
         {{-5, -3, 5, 7, 9, 19, 21}, Vec(7, -1.0), {-4, 1, 6, 8, 10, 18, 20}, Vec(7, 1.0)}},
        {"mirror exactly on the first instant (A2)",
         {0.5, 0.4, 0.3, -1, 1, -1, 1, -1, 1, -0.5, -0.6, -0.7, -0.8},
         {{0, 2, 4, 6, 8, 18, 20}, Vec(7, -1.0), {1, 3, 5, 7, 9, 17, 19}, Vec(7, 1.0)}},
        {"two extrema of each kind: one point added per kind and end",
         {0, 1, -1, 1, -1, 0},
         {{1, 3, 5, 7}, Vec(4, -1.0), {0, 2, 4, 6}, Vec(4, 1.0)}},
    };
    // The instants are small whole numbers, so the mirrored times are exact and can be compared
    // without a tolerance.
    for (const Case &c : cases) {
        const Extended e = extend(from_one(c.x.size()), c.x);
        EXPECT_EQ(e.min_time, c.expected.min_time) << c.name;
        EXPECT_EQ(e.min_value, c.expected.min_value) << c.name;
        EXPECT_EQ(e.max_time, c.expected.max_time) << c.name;
        EXPECT_EQ(e.max_value, c.expected.max_value) << c.name;
    }
}

// The record is filled by hand, with instant 2 in both lists. Taking the minimum as first, the
// opening sample, equal to the first maximum, becomes a maximum itself and instant 1 is the axis.
TEST(BoundaryConditions, APointListedAsBothKindsCountsAsAMinimumFirst) {
    // A caller's record may list one instant as a minimum and a maximum
    // (extr no longer does): at the front the minimum is the first extremum.
    const Vec x{1, 1, 1, 3, -1, 3, -1, 3, -1, 3, 2};
    const Vec t = from_one(x.size());
    Vec min_time(15, -99), min_value(15, -99), max_time(15, -99), max_value(15, -99);
    const Vec listed_min_time{2, 3, 5, 7, 9}, listed_min_value{1, 1, -1, -1, -1};
    const Vec listed_max_time{2, 4, 6, 8, 10}, listed_max_value{1, 3, 3, 3, 3};
    // Listed points begin at slot 2, the layout extr produces; slots 0 and 1 are left for the
    // mirrored ones.
    std::copy(listed_min_time.begin(), listed_min_time.end(), min_time.begin() + 2);
    std::copy(listed_min_value.begin(), listed_min_value.end(), min_value.begin() + 2);
    std::copy(listed_max_time.begin(), listed_max_time.end(), max_time.begin() + 2);
    std::copy(listed_max_value.begin(), listed_max_value.end(), max_value.begin() + 2);
    extr_record r{};
    r.min_time = min_time.data();
    r.min_value = min_value.data();
    r.max_time = max_time.data();
    r.max_value = max_value.data();
    // The counts cover only the listed points, not the two free slots before them.
    r.min_count = r.max_count = 5;
    boundary_conditions(t.data(), x.data(), static_cast<int>(x.size()), &r);
    ASSERT_EQ(r.min_count, 9);
    ASSERT_EQ(r.max_count, 9);
    // About instant 1 the minima 2 and 3 mirror to 0 and -1. At the back the axis is the maximum
    // at 10, which sends the minima 9 and 7 to 11 and 13.
    EXPECT_EQ(Vec(min_time.begin(), min_time.begin() + 9), (Vec{-1, 0, 2, 3, 5, 7, 9, 11, 13}));
    EXPECT_EQ(Vec(min_value.begin(), min_value.begin() + 9), (Vec{1, 1, 1, 1, -1, -1, -1, -1, -1}));
    // Instant 1 is the first sample added as a maximum, and 0 is the maximum at 2 mirrored about
    // it.
    EXPECT_EQ(Vec(max_time.begin(), max_time.begin() + 9), (Vec{0, 1, 2, 4, 6, 8, 10, 12, 14}));
    EXPECT_EQ(Vec(max_value.begin(), max_value.begin() + 9), (Vec{1, 1, 1, 3, 3, 3, 3, 3, 3}));
}

// Neither symmetry needs a second implementation to compare with: the same routine runs on a
// transformed signal, and its result is transformed back.
TEST(BoundaryConditions, ReversalSwapsTheEndsAndNegationSwapsTheKinds) {
    emdtest::Numbers rng(17);
    auto value = [](emdtest::Numbers &g) { return g.symmetric(); };
    auto step = [](emdtest::Numbers &g) { return 0.2 + 1.8 * g.uniform(); };
    for (int trial = 0; trial < 2000; ++trial) {
        const std::size_t n = 8 + trial % 40;
        Vec t, x;
        double at = value(rng) * 10;
        for (std::size_t i = 0; i < n; ++i) {
            t.push_back(at);
            at += step(rng);
            x.push_back(value(rng));
        }
        // Ends that reach past the extrema now and then.
        x.front() *= 1.0 + (trial % 3);
        // The factors of the two ends cycle with periods 3 and 5, so every 15 trials go through
        // all their combinations.
        x.back() *= 1.0 + (trial % 5) / 2.0;
        const Extended e = extend(t, x);
        // Seven listed extrema and two added points per kind and end make 15. Signals that end up
        // with fewer are skipped, as the mirror may lack listed points to draw on.
        if (e.min_time.size() + e.max_time.size() < 7 + 8) continue;

        // Reversal alone would give falling instants, so the times are negated as well: 1, 2, 4
        // becomes -4, -2, -1.
        Vec rt(t.rbegin(), t.rend()), rx(x.rbegin(), x.rend());
        for (double &v : rt) v = -v;
        const Extended r = extend(rt, rx);
        // Times are turned back by reversing and negating, values by reversing only. Negation is
        // exact, so the results must agree to the last bit.
        Vec back(r.min_time.rbegin(), r.min_time.rend());
        for (double &v : back) v = -v;
        ASSERT_EQ(back, e.min_time) << trial;
        ASSERT_EQ(Vec(r.min_value.rbegin(), r.min_value.rend()), e.min_value) << trial;
        back.assign(r.max_time.rbegin(), r.max_time.rend());
        for (double &v : back) v = -v;
        ASSERT_EQ(back, e.max_time) << trial;
        ASSERT_EQ(Vec(r.max_value.rbegin(), r.max_value.rend()), e.max_value) << trial;

        Vec nx = x;
        for (double &v : nx) v = -v;
        const Extended g = extend(t, nx);
        // Negating the samples leaves the instants alone, so the minima now stand where the maxima
        // stood, and their values change sign.
        ASSERT_EQ(g.min_time, e.max_time) << trial;
        ASSERT_EQ(g.max_time, e.min_time) << trial;
        Vec negated = e.max_value;
        for (double &v : negated) v = -v;
        ASSERT_EQ(g.min_value, negated) << trial;
    }
}

TEST(BoundaryConditions, WithSevenExtremaOnlyListedOnesAreRead) {
    // Every signal of 7 to 10 samples on four levels (plateaus of every
    // kind): with 7 extrema or more, no mirrored point comes from a slot that
    // holds no listed extremum (those are NaN here). The drivers rely on it.
    long checked = 0;
    for (std::size_t n = 7; n <= 10; ++n) {
        const Vec t = from_one(n);
        Vec x(n), a(n + 4), b(n + 4), c(n + 4), d(n + 4);
        long codes = 1;
        // One code for each signal of n samples on four levels, from 4^7 = 16384 up to 4^10 =
        // 1048576.
        for (std::size_t i = 0; i < n; ++i) codes *= 4;
        for (long code = 0; code < codes; ++code) {
            long q = code;
            // The base-4 digits of the code are the samples, lowest digit first: code 27 gives 3,
            // 2, 1 and then zeros.
            for (std::size_t i = 0; i < n; ++i, q /= 4) x[i] = static_cast<double>(q % 4);
            // The arrays are refilled for each signal, otherwise values left by an earlier one
            // would hide a read from an unlisted slot.
            for (Vec *v : {&a, &b, &c, &d}) std::fill(v->begin(), v->end(), NAN);
            extr_record r{};
            r.min_time = a.data();
            r.min_value = b.data();
            r.max_time = c.data();
            r.max_value = d.data();
            extr(t.data(), x.data(), static_cast<int>(n), &r);
            // At most n - 2 samples can be extrema, so only lengths 9 and 10 get past this line.
            if (r.min_count + r.max_count < 7) continue;
            ++checked;
            boundary_conditions(t.data(), x.data(), static_cast<int>(n), &r);
            for (int s = 0; s < r.min_count; ++s) ASSERT_FALSE(std::isnan(a[s]) || std::isnan(b[s])) << code;
            for (int s = 0; s < r.max_count; ++s) ASSERT_FALSE(std::isnan(c[s]) || std::isnan(d[s])) << code;
        }
    }
    // Guards against a pass in which nearly all signals were skipped.
    EXPECT_GT(checked, 1000);
}

// The three signals give one maximum and one minimum, a single flat maximum, and no extremum.
TEST(BoundaryConditions, TooFewExtremaLeaveTheRecordAlone) {
    // One extremum of each kind, or none of one kind: nothing to mirror from.
    for (const Vec &x : {Vec{0, 1, 0, 1}, Vec{0, 1, 1, 0}, Vec{0, 1, 2, 3}}) {
        const Vec t = from_one(x.size());
        Vec a(8, -99), b(8, -99), c(8, -99), d(8, -99);
        extr_record r{};
        r.min_time = a.data();
        r.min_value = b.data();
        r.max_time = c.data();
        r.max_value = d.data();
        extr(t.data(), x.data(), 4, &r);
        // Saved before the call, because the extension would update these same fields.
        const int mins = r.min_count, maxs = r.max_count;
        boundary_conditions(t.data(), x.data(), 4, &r);
        EXPECT_EQ(r.min_count, mins);
        EXPECT_EQ(r.max_count, maxs);
        // Slot 0 is where an extended list begins, so an intact sentinel shows that nothing was
        // put in front.
        EXPECT_EQ(a[0], -99);
        EXPECT_EQ(c[0], -99);
    }
}

}  // namespace
