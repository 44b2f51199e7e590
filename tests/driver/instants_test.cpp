// The rows do not depend on the unit of T: instants of any finite scale give
// the rows of 0, 1, ..., n - 1 (to rounding; exactly for a power of two),
// where tiny or huge steps once gave no IMF or NaN everywhere.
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

}  // namespace
