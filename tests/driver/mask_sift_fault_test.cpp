// Every allocation of masked sifting can fail: the call then returns
// EMD_ERR_NO_MEMORY, hands back no rows and leaks nothing (the sanitizer
// build checks leaks), and the next call gives the rows of a clean one.
// Samples of a huge size take the scaled paths, and the default amplitude
// stays on their scale.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "emd.h"
#include "failing_allocations.h"

namespace {

using Vec = std::vector<double>;

struct Outcome {
    int status = EMD_OK;
    Vec rows;
};

Outcome run_once(bool automatic, bool owned_rows, double scale) {
    const std::size_t n = 300;
    Vec x(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double s = static_cast<double>(i);
        x[i] = scale * (std::sin(0.11 * s) + (i / 60 % 2 == 1 ? 0.6 * std::sin(1.9 * s) : 0.0));
    }
    Outcome out;
    emd_workspace *ws = nullptr;
    out.status = emd_workspace_create(&ws, n, EMD_REAL, 0, 1);
    if (out.status != EMD_OK) return out;
    emd_options o;
    emd_options_init(&o, EMD_STOPPING_TEST);
    const double masks[] = {0.15, 0.04};
    emd_mask_options m;
    emd_mask_options_init(&m);
    m.masks = automatic ? nullptr : masks;
    m.mask_count = automatic ? 0 : 2;
    emd_result r{};
    Vec caller;
    std::vector<int> iterations;
    if (!owned_rows) {
        const int bound = emd_rows_bound(n, 0);
        caller.assign(static_cast<std::size_t>(bound) * n, 0.0);
        iterations.assign(static_cast<std::size_t>(bound), 0);
        r.imfs = caller.data();
        r.iterations = iterations.data();
        r.capacity = bound;
    }
    out.status = emd_mask_sift(ws, nullptr, x.data(), &o, &m, &r);
    if (out.status == EMD_OK) {
        out.rows.assign(r.imfs, r.imfs + static_cast<std::size_t>(r.rows) * n);
    } else {
        EXPECT_EQ(r.rows, 0);
        if (owned_rows) EXPECT_EQ(r.imfs, nullptr);
    }
    emd_result_free(&r);
    emd_workspace_free(ws);
    return out;
}

TEST(MaskSiftFault, EachAllocationFailureIsReportedAndLeaksNothing) {
    for (bool automatic : {false, true})
        for (bool owned : {true, false})
            for (double scale : {1.0, 1e300}) {
                const Outcome clean = run_once(automatic, owned, scale);
                ASSERT_EQ(clean.status, EMD_OK);
                ASSERT_GE(clean.rows.size(), 600u);
                // The masks kept the scale: the rows are the unit signal's, scaled.
                if (scale != 1.0) {
                    const Outcome unit = run_once(automatic, owned, 1.0);
                    double worst = 0;
                    for (std::size_t i = 0; i < unit.rows.size() && i < clean.rows.size(); ++i)
                        worst = std::fmax(worst, std::fabs(clean.rows[i] / scale - unit.rows[i]));
                    EXPECT_EQ(clean.rows.size(), unit.rows.size());
                    EXPECT_LT(worst, 1e-9);
                }
                emdtest::each_allocation_failing(
                    [&] { return run_once(automatic, owned, scale); },
                    [&](const Outcome &out, long nth) {
                        ASSERT_EQ(out.status, EMD_ERR_NO_MEMORY)
                            << "automatic " << automatic << " owned " << owned << " scale " << scale
                            << " allocation " << nth;
                    },
                    [&](const Outcome &out) {
                        EXPECT_EQ(out.status, EMD_OK);
                        EXPECT_EQ(out.rows, clean.rows);
                    });
            }
}

}  // namespace
