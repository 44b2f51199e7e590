// The stopping test and the absolute value it uses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "emd_c.h"

namespace {

using Vec = std::vector<double>;

// Each row sits on or next to one limit of the rule, so that a changed comparison, such as >= for
// >, flips at least one answer.
TEST(StopSifting, Cases) {
    struct Case {
        const char *name;
        Vec minima, maxima, m, a;
        double threshold, tolerance;
        int iteration, expected;
    };
    const Vec quiet{0, 0, 0, 0}, unit{1, 1, 1, 1};
    // With four samples and a tolerance of 0.25 one sample may exceed: 1 is not above 4 x 0.25 = 1
    // and is accepted, 2 is not. Halves and quarters are exact in binary, so the equalities are
    // real.
    const Case cases[] = {
        {"a quiet candidate is accepted", {-1, -1}, {1, 1}, quiet, unit, 0.05, 0.05, 0, 1},
        {"a positive minimum sifts again", {-1, 0.5}, {1, 1}, quiet, unit, 0.05, 0.05, 999, 0},
        {"a negative maximum sifts again", {-1, -1}, {-0.5, 1}, quiet, unit, 0.05, 0.05, 0, 0},
        {"1000 iterations accept anything", {-1, 0.5}, {-1, 1}, unit, quiet, 0.05, 0.05, 1000, 1},
        {"extrema exactly 0 pass", {0, -1}, {1, 0}, quiet, unit, 0.05, 0.05, 0, 1},
        {"a mean equal to threshold x amplitude does not count", {-1}, {1}, {0.5, 0.5, 0.5, 0.5}, {-1, 1, 1, 1}, 0.5, 0, 0, 1},
        {"count equal to n x tolerance goes on counting", {-1}, {1}, {1, 0, 0, 0}, unit, 0.5, 0.25, 0, 1},
        {"count above n x tolerance sifts again", {-1}, {1}, {1, 0, 1, 0}, unit, 0.5, 0.25, 0, 0},
        {"tolerance 0: one sample is too many", {-1}, {1}, {0, 0, 0, -0.6}, unit, 0.5, 0, 0, 0},
        {"the amplitude counts by its size", {-1}, {1}, {0.4, 0.4, 0.4, 0.4}, {-1, -1, -1, -1}, 0.5, 0, 0, 1},
    };
    for (const Case &c : cases) {
        // The rows are const, so the record points to copies that live through the call.
        Vec minima = c.minima, maxima = c.maxima;
        extr_record r{};
        r.min_count = static_cast<int>(minima.size());
        r.max_count = static_cast<int>(maxima.size());
        // The values start at slot 0, since the test of signs covers mirrored extrema too.
        r.min_value = minima.data();
        r.max_value = maxima.data();
        const double stop[2] = {c.threshold, c.tolerance};
        EXPECT_EQ(stop_sifting(c.m.data(), c.a.data(), &r, stop, static_cast<int>(c.m.size()), c.iteration), c.expected)
            << c.name;
    }
    extr_record none{};
    const double stop[2] = {0.05, 0.05};
    // With no samples and no extrema nothing is read through the null pointers, and 0 is not above
    // 0 x 0.05, so the answer is 1.
    EXPECT_EQ(stop_sifting(nullptr, nullptr, &none, stop, 0, 0), 1);
}

TEST(EmdFabs, KeepsSignedZeroAndNaN) {
    EXPECT_EQ(emd_fabs(-2.5), 2.5);
    EXPECT_EQ(emd_fabs(3.0), 3.0);
    // std::fabs would clear this sign. Here -0.0 is not below 0, so it comes back as it is.
    EXPECT_TRUE(std::signbit(emd_fabs(-0.0)));
    EXPECT_TRUE(std::isnan(emd_fabs(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(emd_fabs(-std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

}  // namespace
