// The rows do not depend on the units of T and X: instants of any finite
// scale give the rows of 0, 1, ..., n - 1 (to rounding; exactly for a power
// of two), where tiny or huge steps once gave no IMF or NaN everywhere, and
// samples near the largest or smallest doubles give the scaled rows of
// ordinary ones, where differences once overflowed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "emd_c.h"
#include "emd_host.hpp"
#include "host_args.h"

namespace {

using Vec = std::vector<double>;
using namespace emdtest;

std::vector<Vec> rows(const char *command, const Vec &t, const Vec &x) {
    emdh::Host host(emd_c_);
    push({t.empty() ? E() : R(t), R(x)});
    const emdh::Outcome out = host.run(command, 1);
    EXPECT_TRUE(out.clean()) << out.error();
    std::vector<Vec> r;
    if (out.outputs.empty()) return r;
    for (int k = 0; k < out.outputs[0].rows; ++k) r.push_back(out.outputs[0].row(k));
    return r;
}

TEST(Instants, AnyScaleGivesTheRowsOfTheSampleNumbers) {
    Vec x;
    for (int i = 0; i < 400; ++i) x.push_back(std::sin(0.37 * i) + 0.6 * std::sin(0.05 * i) + 0.1 * std::sin(1.9 * i));
    for (const char *command : {"emdc", "emdc_fix"}) {
        const std::vector<Vec> plain = rows(command, {}, x);
        ASSERT_GE(plain.size(), 3u);
        struct Scale {
            double s;
            bool exact;
        };
        for (const Scale sc : {Scale{0x1p-900, true}, Scale{0x1p900, true}, Scale{1e-200, false}, Scale{1e-300, false},
                               Scale{1e300, false}, Scale{2e-308 / 400, false}, Scale{4e-320, false}}) {
            Vec t;
            for (int i = 0; i < 400; ++i) t.push_back(sc.s * i);
            const std::vector<Vec> got = rows(command, t, x);
            ASSERT_EQ(got.size(), plain.size()) << command << " " << sc.s;
            for (std::size_t r = 0; r < got.size(); ++r)
                for (std::size_t i = 0; i < x.size(); ++i) {
                    ASSERT_TRUE(std::isfinite(got[r][i])) << command << " " << sc.s;
                    if (sc.exact)
                        ASSERT_EQ(got[r][i], plain[r][i]) << command << " " << sc.s << " row " << r;
                    else
                        ASSERT_NEAR(got[r][i], plain[r][i], 1e-6) << command << " " << sc.s << " row " << r;
                }
        }
    }
}

TEST(Instants, SamplesNearTheEndsOfTheDoublesGiveScaledRows) {
    Vec x, z;
    for (int i = 0; i < 300; ++i) {
        x.push_back(std::sin(0.37 * i) + 0.6 * std::sin(0.05 * i));
        z.push_back(std::cos(0.37 * i) - 0.3 * std::sin(0.11 * i));
    }
    for (const char *command : {"emdc", "emdc_fix", "cemdc2", "cemdc_fix"}) {
        const bool complex = command[0] == 'c';
        emdh::Host host(emd_c_);
        push({E(), complex ? C(x, z) : R(x)});
        const emdh::Outcome plain = host.run(command, 1);
        ASSERT_TRUE(plain.clean());
        for (const double scale : {0x1p1020, 0x1p-1070, 0x1p-900}) {
            Vec xs = x, zs = z;
            for (double &v : xs) v *= scale;
            for (double &v : zs) v *= scale;
            host.clear();
            push({E(), complex ? C(xs, zs) : R(xs)});
            const emdh::Outcome got = host.run(command, 1);
            ASSERT_TRUE(got.clean()) << command;
            if (scale < 0x1p-1000) {
                // Denormal samples carry few bits: the rows are only finite.
                for (double v : got.outputs[0].real) ASSERT_TRUE(std::isfinite(v)) << command;
                continue;
            }
            ASSERT_EQ(got.outputs[0].rows, plain.outputs[0].rows) << command << " " << scale;
            for (std::size_t k = 0; k < plain.outputs[0].real.size(); ++k)
                ASSERT_EQ(got.outputs[0].real[k], plain.outputs[0].real[k] * scale) << command << " " << scale;
            for (std::size_t k = 0; k < plain.outputs[0].imag.size(); ++k)
                ASSERT_EQ(got.outputs[0].imag[k], plain.outputs[0].imag[k] * scale) << command << " " << scale;
        }
    }
}

}  // namespace
