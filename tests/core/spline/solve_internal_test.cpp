// Every form of the spline solve gives the single solve's bits: the pair
// (two lists in the lanes of a register, of different lengths) and the
// form in steps (terms over blocks of knots, the sweep a range at a time,
// the back substitution), on knots whose spacing and values vary over many
// orders of magnitude.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/spline/solve.h"

namespace {

using Vec = std::vector<double>;

// x rises strictly and y has the same length, as knots() builds them.
struct Knots {
    Vec x, y;
};

// Gives the same list for the same nk and seed, so a failure can be repeated and a solve compared
// with another on equal input.
Knots knots(int nk, unsigned seed) {
    Knots k{Vec(nk), Vec(nk)};
    unsigned s = seed;
    auto next = [&] {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
        s = s * 1664525u + 1013904223u;
        // The upper 24 bits over 2^24: a value in [0, 1) that a double holds exactly.
        return static_cast<double>(s >> 8) / 16777216.0;
    };
    double t = -3.0;
    for (int i = 0; i < nk; ++i) {
        // A factor in [0.5, 1.5) times a power of two from 2^-6 to 2^5, so steps go from about
        // 0.008 to 48. None is zero, which keeps the knots strictly increasing.
        t += std::ldexp(0.5 + next(), static_cast<int>(next() * 12) - 6);
        k.x[i] = t;
        // Values of either sign, with powers from 2^-10 to 2^9, so at most 256 in magnitude.
        k.y[i] = std::ldexp(next() - 0.5, static_cast<int>(next() * 20) - 10);
    }
    return k;
}

// Compares bytes, not values: 0.0 and -0.0 differ here, though == would call them equal. Both
// vectors must hold at least count elements.
bool same_bits(const Vec &a, const Vec &b, int count) {
    return std::memcmp(a.data(), b.data(), static_cast<std::size_t>(count) * sizeof(double)) == 0;
}

// The reference the other forms are held to; its sweep buffer is scratch and is dropped.
Vec single(const Knots &k) {
    const int nk = static_cast<int>(k.x.size());
    Vec d2(nk), sweep(nk);
    emd::detail::spline_second_derivatives(k.x.data(), k.y.data(), nk, d2.data(), sweep.data());
    return d2;
}

TEST(SplineSolve, EveryFormGivesTheSingleSolvesBits) {
    // Two knots leave no interior knot and three leave one, so the loops over interior knots run
    // zero times or once there.
    for (const int nk : {2, 3, 4, 17, 1000, 5003}) {
        // b is five knots longer, so one list of the pair ends while the other still has rows to
        // solve.
        const Knots a = knots(nk, 7u + static_cast<unsigned>(nk)), b = knots(nk + 5, 99u);
        const Vec expected_a = single(a), expected_b = single(b);

        Vec ma(nk), ua(nk), mb(nk + 5), ub(nk + 5);
        emd::detail::spline_second_derivatives_pair(a.x.data(), a.y.data(), nk, ma.data(), ua.data(), b.x.data(),
                                                    b.y.data(), nk + 5, mb.data(), ub.data());
        EXPECT_TRUE(same_bits(ma, expected_a, nk)) << nk;
        EXPECT_TRUE(same_bits(mb, expected_b, nk + 5)) << nk;
        // The shorter list second.
        emd::detail::spline_second_derivatives_pair(b.x.data(), b.y.data(), nk + 5, mb.data(), ub.data(), a.x.data(),
                                                    a.y.data(), nk, ma.data(), ua.data());
        EXPECT_TRUE(same_bits(ma, expected_a, nk)) << nk;
        EXPECT_TRUE(same_bits(mb, expected_b, nk + 5)) << nk;

        // From one knot at a time to a block larger than any list here, which takes all interior
        // knots at once.
        for (const int block : {1, 3, 64, 100000}) {
            Vec d2(nk), sweep(nk);
            for (int lo = 1; lo < nk - 1; lo += block) {
                // hi is exclusive and stops at nk - 1, as the last knot has no interior row. With
                // nk = 17 and block = 3 the ranges are [1, 4), [4, 7), [7, 10), [10, 13) and [13,
                // 16).
                const int hi = nk - 1 - lo < block ? nk - 1 : lo + block;
                emd::detail::spline_sweep_terms(a.x.data(), a.y.data(), lo, hi, d2.data(), sweep.data());
            }
            // The terms cover only knots 1 to nk - 2, so knot 0 gets its zeros here, before the
            // sweep and the back substitution.
            d2[0] = sweep[0] = 0.0;
            // Takes the state of the sweep from one range to the next. The ranges must therefore
            // run in rising order, and each solve starts with a fresh carry.
            emd::detail::SweepCarry carry;
            for (int lo = 1; lo < nk - 1; lo += block) {
                const int hi = nk - 1 - lo < block ? nk - 1 : lo + block;
                emd::detail::spline_sweep_forward_range(d2.data(), sweep.data(), lo, hi, carry);
            }
            int reported = nk;  // the lowest knot reported final
            // The solve runs from the last knot down, and the callback may report several knots at
            // once by naming the lowest. Each report must be below the one before, and the last
            // must be 0, so that a caller waiting on final knots gets the whole list.
            emd::detail::spline_back_substitution(nk, d2.data(), sweep.data(), [&](int k) {
                EXPECT_LT(k, reported);
                reported = k;
            });
            EXPECT_EQ(reported, 0);
            EXPECT_TRUE(same_bits(d2, expected_a, nk)) << nk << " knots, blocks of " << block;
        }
    }
}

// The reference for the not-a-knot forms, as single() is for the others.
Vec single_not_a_knot(const Knots &k) {
    const int nk = static_cast<int>(k.x.size());
    Vec d2(nk), sweep(nk);
    emd::detail::spline_second_derivatives_not_a_knot(k.x.data(), k.y.data(), nk, d2.data(), sweep.data());
    return d2;
}

// The not-a-knot solve in the same forms: the same bits as its single solve.
TEST(SplineSolve, EveryNotAKnotFormGivesItsSingleSolvesBits) {
    // The sizes from 4 to 7 are taken one by one, as the end conditions there touch most or all of
    // the rows.
    for (const int nk : {4, 5, 6, 7, 17, 1000, 5003}) {
        // Equal lengths first, then lists that end one, two or five knots apart.
        for (const int extra : {0, 1, 2, 5}) {
            const Knots a = knots(nk, 3u + static_cast<unsigned>(nk)), b = knots(nk + extra, 41u);
            const Vec expected_a = single_not_a_knot(a), expected_b = single_not_a_knot(b);
            Vec ma(nk), ua(nk), mb(nk + extra), ub(nk + extra);
            emd::detail::spline_second_derivatives_pair_not_a_knot(a.x.data(), a.y.data(), nk, ma.data(), ua.data(),
                                                                   b.x.data(), b.y.data(), nk + extra, mb.data(),
                                                                   ub.data());
            EXPECT_TRUE(same_bits(ma, expected_a, nk)) << nk << " " << extra;
            EXPECT_TRUE(same_bits(mb, expected_b, nk + extra)) << nk << " " << extra;
            // The lists change places, so each length is solved in either position of the pair.
            emd::detail::spline_second_derivatives_pair_not_a_knot(b.x.data(), b.y.data(), nk + extra, mb.data(),
                                                                   ub.data(), a.x.data(), a.y.data(), nk, ma.data(),
                                                                   ua.data());
            EXPECT_TRUE(same_bits(ma, expected_a, nk)) << nk << " " << extra;
            EXPECT_TRUE(same_bits(mb, expected_b, nk + extra)) << nk << " " << extra;
        }
        const Knots a = knots(nk, 3u + static_cast<unsigned>(nk));
        const Vec expected = single_not_a_knot(a);
        for (const int block : {1, 2, 3, 64, 100000}) {
            Vec d2(nk), sweep(nk);
            for (int lo = 1; lo < nk - 1; lo += block) {
                const int hi = nk - 1 - lo < block ? nk - 1 : lo + block;
                emd::detail::spline_sweep_terms(a.x.data(), a.y.data(), lo, hi, d2.data(), sweep.data());
            }
            // Knot 0 is not set by the caller in this form: its value is not zero but follows from
            // the condition at knot 1. The sweep and the back substitution take x and nk for that.
            emd::detail::SweepCarry carry;
            for (int lo = 1; lo < nk - 1; lo += block) {
                const int hi = nk - 1 - lo < block ? nk - 1 : lo + block;
                emd::detail::spline_sweep_forward_range_not_a_knot(a.x.data(), nk, d2.data(), sweep.data(), lo, hi,
                                                                   carry);
            }
            int reported = nk;
            emd::detail::spline_back_substitution_not_a_knot(a.x.data(), nk, d2.data(), sweep.data(), [&](int k) {
                EXPECT_LT(k, reported);
                reported = k;
            });
            EXPECT_EQ(reported, 0);
            EXPECT_TRUE(same_bits(d2, expected, nk)) << nk << " knots, blocks of " << block;
        }
    }
    // Fewer knots: the pair takes each list alone.
    for (const int nk : {2, 3}) {
        // Lists this short sit beside one of nine knots, and each must still match its own single
        // solve.
        const Knots a = knots(nk, 5u), b = knots(9, 6u);
        Vec ma(nk), ua(nk), mb(9), ub(9);
        emd::detail::spline_second_derivatives_pair_not_a_knot(a.x.data(), a.y.data(), nk, ma.data(), ua.data(),
                                                               b.x.data(), b.y.data(), 9, mb.data(), ub.data());
        EXPECT_TRUE(same_bits(ma, single_not_a_knot(a), nk));
        EXPECT_TRUE(same_bits(mb, single_not_a_knot(b), 9));
    }
}

// Third derivative continuous at knots 1 and nk - 2, and C2 rows inside:
// the system the not-a-knot solve stands for.
TEST(SplineSolve, NotAKnotSecondDerivativesMeetTheirConditions) {
    for (const int nk : {4, 5, 12, 300}) {
        Knots k = knots(nk, 17u);
        // The raw values span many orders of magnitude, and rounding from the largest would swamp
        // the tolerances below. The knots keep their uneven spacing.
        for (double &v : k.y) v = std::sin(v * 40.0);  // values of one scale
        const Vec m = single_not_a_knot(k);
        // Length of the interval from knot i to knot i + 1, for i from 0 to nk - 2.
        auto h = [&](int i) { return k.x[i + 1] - k.x[i]; };
        // Size of the second derivatives around interval i; the added 1 keeps the tolerance above
        // zero when both are small.
        auto scale = [&](int i) { return std::fabs(m[i]) + std::fabs(m[i + 1]) + 1.0; };
        // The second derivative is linear on an interval, so its slope there is the third
        // derivative. Equal slopes on intervals 0 and 1 mean no jump at knot 1.
        EXPECT_NEAR((m[1] - m[0]) / h(0), (m[2] - m[1]) / h(1), 1e-9 * scale(0) / h(0));
        // The same at knot nk - 2, between the last two intervals.
        EXPECT_NEAR((m[nk - 2] - m[nk - 3]) / h(nk - 3), (m[nk - 1] - m[nk - 2]) / h(nk - 2),
                    1e-9 * scale(nk - 2) / h(nk - 2));
        for (int i = 1; i < nk - 1; ++i) {
            // The row that makes the first derivative continuous at knot i. For y = x^2 on knots
            // 0, 1, 2 each m is 2: the left side is 2 + 8 + 2 = 12, the right side 6 * (3 - 1) =
            // 12.
            const double lhs = h(i - 1) * m[i - 1] + 2.0 * (h(i - 1) + h(i)) * m[i] + h(i) * m[i + 1];
            const double rhs = 6.0 * ((k.y[i + 1] - k.y[i]) / h(i) - (k.y[i] - k.y[i - 1]) / h(i - 1));
            // The tolerance grows with the terms of the row, since their rounding does.
            EXPECT_NEAR(lhs, rhs, 1e-9 * (std::fabs(rhs) + (h(i - 1) + h(i)) * scale(i - 1) + 1.0)) << nk << " " << i;
        }
    }
}

}  // namespace
