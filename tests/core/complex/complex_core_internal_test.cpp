// The shortcuts the cores take must give the exported routines' bits.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "complex_records.h"
#include "core/complex/complex_core.h"
#include "emd_c.h"

namespace {

using emd::detail::Direction;
using emd::detail::phase_angle;
using emd_test::bits;

TEST(Direction, ProjectsBitForBitAsCrealeiphi) {
    emd_test::Lcg rng(3);
    std::vector<emd_complex> samples{{0.0, 0.0}, {-0.0, 1.0}, {1e300, -1e300}, {3e-310, 7e-312}, {1.0, -1.0}};
    for (int i = 0; i < 200; ++i)
        samples.push_back(emd_complex{(rng.uniform() - 0.5) * std::pow(10.0, rng.below(20) - 10),
                                      (rng.uniform() - 0.5) * std::pow(10.0, rng.below(20) - 10)});
    for (int nbphases : {1, 2, 3, 4, 5, 7, 16, 33, 64, 1000, 1 << 30}) {
        const int directions = nbphases > 64 ? 64 : nbphases;
        for (int k = 0; k < directions; ++k) {
            const double phi = phase_angle(k, nbphases);
            const Direction d = Direction::of(phi);
            for (const emd_complex &z : samples)
                ASSERT_EQ(bits(d.project(z)), bits(crealeiphi(phi, z)))
                    << "nbphases " << nbphases << " k " << k << " z " << z.re << " " << z.im;
        }
    }
}

TEST(Direction, AnglesCoverTheHalfTurnEvenly) {
    EXPECT_EQ(phase_angle(0, 4), 0.0);
    EXPECT_EQ(phase_angle(2, 4), 3.141592653589793 * 2.0 / 4.0);
    EXPECT_EQ(phase_angle(3, 7), 3.0 * 3.141592653589793 / 7.0);
}

TEST(ProjectWithExtrema, ListsWhatExtrFindsOnTheProjection) {
    emd_test::Lcg rng(29);
    for (int n = 0; n <= 50; ++n) {
        for (int trial = 0; trial < 6; ++trial) {
            std::vector<emd_complex> z(static_cast<std::size_t>(n));
            for (auto &s : z) s = emd_complex{double(rng.below(4)), double(rng.below(4))};
            const auto t = emd_test::instants(n, 1.0);
            const double phi = phase_angle(rng.below(4), 4);
            std::vector<double> proj(static_cast<std::size_t>(n) + 1, -1.0), expected_proj(proj);
            for (int i = 0; i < n; ++i) expected_proj[i] = crealeiphi(phi, z[i]);
            emd_test::RealExtrema fused(n + 4), plain(n + 4);
            emd::detail::project_with_extrema(t.data(), z.data(), Direction::of(phi), n, proj.data(), &fused.r);
            extr(t.data(), expected_proj.data(), n, &plain.r);
            for (int i = 0; i <= n; ++i) ASSERT_EQ(bits(proj[i]), bits(expected_proj[i])) << i;
            ASSERT_EQ(fused.r.min_count, plain.r.min_count);
            ASSERT_EQ(fused.r.max_count, plain.r.max_count);
            for (int s = 2; s < plain.r.min_count + 2; ++s) {
                EXPECT_EQ(fused.r.min_time[s], plain.r.min_time[s]);
                EXPECT_EQ(bits(fused.r.min_value[s]), bits(plain.r.min_value[s]));
            }
            for (int s = 2; s < plain.r.max_count + 2; ++s) {
                EXPECT_EQ(fused.r.max_time[s], plain.r.max_time[s]);
                EXPECT_EQ(bits(fused.r.max_value[s]), bits(plain.r.max_value[s]));
            }
        }
    }
}

}  // namespace
