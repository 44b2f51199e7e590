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

struct Knots {
    Vec x, y;
};

Knots knots(int nk, unsigned seed) {
    Knots k{Vec(nk), Vec(nk)};
    unsigned s = seed;
    auto next = [&] {
        s = s * 1664525u + 1013904223u;
        return static_cast<double>(s >> 8) / 16777216.0;
    };
    double t = -3.0;
    for (int i = 0; i < nk; ++i) {
        t += std::ldexp(0.5 + next(), static_cast<int>(next() * 12) - 6);
        k.x[i] = t;
        k.y[i] = std::ldexp(next() - 0.5, static_cast<int>(next() * 20) - 10);
    }
    return k;
}

bool same_bits(const Vec &a, const Vec &b, int count) {
    return std::memcmp(a.data(), b.data(), static_cast<std::size_t>(count) * sizeof(double)) == 0;
}

Vec single(const Knots &k) {
    const int nk = static_cast<int>(k.x.size());
    Vec d2(nk), sweep(nk);
    emd::detail::spline_second_derivatives(k.x.data(), k.y.data(), nk, d2.data(), sweep.data());
    return d2;
}

TEST(SplineSolve, EveryFormGivesTheSingleSolvesBits) {
    for (const int nk : {2, 3, 4, 17, 1000, 5003}) {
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

        for (const int block : {1, 3, 64, 100000}) {
            Vec d2(nk), sweep(nk);
            for (int lo = 1; lo < nk - 1; lo += block) {
                const int hi = nk - 1 - lo < block ? nk - 1 : lo + block;
                emd::detail::spline_sweep_terms(a.x.data(), a.y.data(), lo, hi, d2.data(), sweep.data());
            }
            d2[0] = sweep[0] = 0.0;
            emd::detail::SweepCarry carry;
            for (int lo = 1; lo < nk - 1; lo += block) {
                const int hi = nk - 1 - lo < block ? nk - 1 : lo + block;
                emd::detail::spline_sweep_forward_range(d2.data(), sweep.data(), lo, hi, carry);
            }
            int reported = nk;  // the lowest knot reported final
            emd::detail::spline_back_substitution(nk, d2.data(), sweep.data(), [&](int k) {
                EXPECT_LT(k, reported);
                reported = k;
            });
            EXPECT_EQ(reported, 0);
            EXPECT_TRUE(same_bits(d2, expected_a, nk)) << nk << " knots, blocks of " << block;
        }
    }
}

}  // namespace
