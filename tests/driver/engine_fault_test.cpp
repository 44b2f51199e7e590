// Every allocation of the engine's entry points can fail: the call then
// returns EMD_ERR_NO_MEMORY, hands back no rows and leaks nothing (the
// sanitizer build checks leaks); the next call works again.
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

// One whole use of the engine: a workspace, one decomposition, the frees.
// Instants of a tiny step take the scaled copy, samples of a huge size the
// scaled rows, so those allocations fail too; a silent stretch takes the
// segments' arrays.
Outcome run_once(int kind, int ending, bool owned_rows, bool odd_scales, bool silent = false,
                 int spline = EMD_SPLINE_NATURAL, int criterion = EMD_THRESHOLD) {
    const std::size_t n = 150;
    const bool complex = kind != EMD_REAL;
    Vec t, x;
    for (std::size_t i = 0; i < n; ++i) {
        const double s = static_cast<double>(i);
        t.push_back(odd_scales ? 1e-300 * s : s);
        const bool quiet = silent && i >= 50 && i < 100;
        const double v = quiet ? 0.0 : std::sin(2.3 * s) + std::sin(0.9 * s) + 0.7 * std::sin(0.21 * s);
        x.push_back(odd_scales ? 1e300 * v : v);
        if (complex) x.push_back(quiet ? 0.0 : std::cos(1.1 * s) - 0.4 * std::sin(0.3 * s));
    }
    Outcome out;
    emd_workspace *ws = nullptr;
    out.status = emd_workspace_create(&ws, n, kind, 3, 1);
    if (out.status != EMD_OK) {
        EXPECT_EQ(ws, nullptr);
        return out;
    }
    emd_options o;
    emd_options_init(&o, ending);
    o.nbphases = 3;
    o.spline = spline;
    o.criterion = criterion;
    emd_result r{};
    Vec caller;
    std::vector<int> iterations;
    if (!owned_rows) {
        const int bound = emd_rows_bound(n, 0);
        caller.assign(static_cast<std::size_t>(bound) * (complex ? 2 * n : n), 0.0);
        iterations.assign(static_cast<std::size_t>(bound), 0);
        r.imfs = caller.data();
        r.iterations = iterations.data();
        r.capacity = bound;
    }
    out.status = complex ? emd_decompose_complex(ws, t.data(), x.data(), &o, &r)
                         : emd_decompose(ws, t.data(), x.data(), &o, &r);
    if (out.status == EMD_OK) {
        out.rows.assign(r.imfs, r.imfs + static_cast<std::size_t>(r.rows) * (complex ? 2 * n : n));
    } else {
        EXPECT_EQ(r.rows, 0);
        if (owned_rows) EXPECT_EQ(r.imfs, nullptr);
    }
    emd_result_free(&r);
    emd_workspace_free(ws);
    return out;
}

TEST(EngineFault, EachAllocationFailureIsReportedAndLeaksNothing) {
    for (int kind : {EMD_REAL, EMD_COMPLEX_CURVES, EMD_COMPLEX_PROJECTIONS})
        for (int ending : {EMD_STOPPING_TEST, EMD_FIXED_ITERATIONS})
            for (bool owned : {true, false})
                for (bool odd : {false, true})
                    for (bool silent : {false, true}) {
                        const Outcome clean = run_once(kind, ending, owned, odd, silent);
                        ASSERT_EQ(clean.status, EMD_OK);
                        ASSERT_FALSE(clean.rows.empty());
                        emdtest::each_allocation_failing(
                            [&] { return run_once(kind, ending, owned, odd, silent); },
                            [&](const Outcome &out, long nth) {
                                ASSERT_EQ(out.status, EMD_ERR_NO_MEMORY)
                                    << "kind " << kind << " ending " << ending << " owned " << owned << " odd " << odd
                                    << " silent " << silent << " allocation " << nth;
                            },
                            [&](const Outcome &out) {
                                EXPECT_EQ(out.status, EMD_OK);
                                EXPECT_EQ(out.rows, clean.rows);
                            });
                    }
}

// The complex kinds' own path for the other splines, and the S-number
// counts of every direction (an array of their own).
TEST(EngineFault, ComplexShapedSplinesAndCriteriaReportFailuresToo) {
    for (int kind : {EMD_COMPLEX_CURVES, EMD_COMPLEX_PROJECTIONS})
        for (int criterion : {EMD_S_NUMBER, EMD_CAUCHY}) {
            auto once = [&] { return run_once(kind, EMD_STOPPING_TEST, true, false, false, EMD_SPLINE_AKIMA, criterion); };
            const Outcome clean = once();
            ASSERT_EQ(clean.status, EMD_OK);
            emdtest::each_allocation_failing(
                once,
                [&](const Outcome &out, long nth) {
                    ASSERT_EQ(out.status, EMD_ERR_NO_MEMORY) << "kind " << kind << " allocation " << nth;
                },
                [&](const Outcome &out) { EXPECT_EQ(out.rows, clean.rows); });
        }
}

}  // namespace
