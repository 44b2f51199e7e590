// The portable cosines and sines: the library's own are correctly
// rounded, and where glibc's serve instead they agree with them for every
// angle the commands use with up to 25 directions.
#include <gtest/gtest.h>

#include <cmath>

#include "core/angles.h"
#include "core/complex/complex_core.h"

namespace emd::detail {
namespace {

TEST(Angles, OwnCosineAndSineAreCorrectlyRounded) {
    // phi, cos(phi), sin(phi), the last two rounded from 300-bit values;
    // glibc misrounds the sines of the second and third.
    struct Case {
        double phi, cos_phi, sin_phi;
    };
    const Case cases[] = {
        {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54, 0x1.0000000000000p+0},
        {0x1.49f2a1dc1c91ap-3, 0x1.f95ea6eb137adp-1, 0x1.4885b5a98c647p-3},
        {0x1.833afa67a8a3ep+1, -0x1.fc89bcef44cf4p-1, 0x1.db843e5771747p-4},
        {0x1.86a0400000000p+16, -0x1.f44b5d9b09859p-1, -0x1.b36c03d8ef22dp-3},
        {0x1.ad7f29abcaf48p-26, 0x1.ffffffffffffdp-1, 0x1.ad7f29abcaf47p-26},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rounded_cos(c.phi), c.cos_phi) << c.phi;
        EXPECT_EQ(rounded_sin(c.phi), c.sin_phi) << c.phi;
        EXPECT_EQ(rounded_cos(-c.phi), c.cos_phi) << c.phi;
        EXPECT_EQ(rounded_sin(-c.phi), -c.sin_phi) << c.phi;
    }
    EXPECT_EQ(rounded_cos(0.0), 1.0);
    EXPECT_TRUE(std::signbit(rounded_sin(-0.0)));
    EXPECT_TRUE(std::isnan(rounded_cos(NAN)));
    EXPECT_TRUE(std::isnan(rounded_sin(INFINITY)));
}

#if defined(__GLIBC__)
TEST(Angles, GlibcAgreesForUpToTwentyFiveDirections) {
    for (int n = 1; n <= 25; ++n)
        for (int k = 0; k < n; ++k)
            for (const double phi : {phase_angle(k, n), -phase_angle(k, n)}) {
                ASSERT_EQ(std::cos(phi), rounded_cos(phi)) << k << " of " << n;
                ASSERT_EQ(std::sin(phi), rounded_sin(phi)) << k << " of " << n;
            }
}
#endif

}  // namespace
}  // namespace emd::detail
