// Multivariate EMD with each of its allocations failing in turn: no rows,
// nothing leaked, and the same rows once none fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "emd.h"
#include "failing_allocations.h"

namespace {

// A clean run gives the reference rows. The decomposition is then repeated with failing
// allocations: the second callback checks the runs that were hit, the third the run that got
// through. This is done for both endings, on one thread and on three.
TEST(MultivariateFaults, EveryFailedAllocationEndsCleanly) {
    const int n = 700, N = 2;
    std::vector<double> x(static_cast<std::size_t>(N) * n);
    for (int c = 0; c < N; ++c)
        for (int i = 0; i < n; ++i)
            x[static_cast<std::size_t>(c) * n + i] = std::sin(0.3 * i + c) + std::sin(0.03 * i * (1 + c));
    for (const bool stopping : {false, true}) {
        for (const int threads : {1, 3}) {
            emd_multivariate_options o;
            emd_multivariate_options_init(&o, stopping ? EMD_STOPPING_TEST : EMD_FIXED_ITERATIONS);
            o.nb_imfs = 2;
            o.ndirs = 6;
            o.noise_channels = 1;
            // The workspace is made inside the repeated call, so its own allocations are among
            // those that fail. It is freed on every path, also when its creation failed and the
            // decomposition was skipped.
            auto decompose = [&](emd_result &r) {
                emd_workspace *ws = nullptr;
                int status = emd_multivariate_workspace_create(&ws, n, N, threads);
                if (status == EMD_OK) status = emd_decompose_multivariate(ws, nullptr, x.data(), &o, &r);
                emd_workspace_free(ws);
                return status;
            };
            emd_result clean{};
            ASSERT_EQ(decompose(clean), EMD_OK);
            struct Run {
                int status;
                emd_result r;
            };
            emdtest::each_allocation_failing(
                [&] {
                    Run run{EMD_OK, {}};
                    run.status = decompose(run.r);
                    return run;
                },
                [&](Run run, long nth) {
                    EXPECT_EQ(run.status, EMD_ERR_NO_MEMORY) << "allocation " << nth;
                    EXPECT_EQ(run.r.imfs, nullptr);
                    EXPECT_EQ(run.r.rows, 0);
                    // The result is freed after a failure too, which must be harmless on an empty
                    // one.
                    emd_result_free(&run.r);
                },
                [&](Run run) {
                    EXPECT_EQ(run.status, EMD_OK);
                    ASSERT_EQ(run.r.rows, clean.rows);
                    // One row holds both channels, 2 x 700 values, so the comparison covers 1400
                    // doubles per row. The row counts are asserted equal first, which keeps it
                    // inside both buffers.
                    EXPECT_EQ(std::memcmp(run.r.imfs, clean.imfs, sizeof(double) * x.size() * clean.rows), 0);
                    emd_result_free(&run.r);
                },
                500);
            emd_result_free(&clean);
        }
    }
}

}  // namespace
