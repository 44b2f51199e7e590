// A decomposition on several threads whose Nth allocation fails ends with
// the clear error of one thread, leaks nothing (the sanitizer build), and
// once every allocation succeeds gives the rows of one thread.
#include <gtest/gtest.h>

#include <vector>

#include "bits.h"
#include "emd.h"
#include "failing_allocations.h"
#include "signals.h"

namespace {

using Vec = std::vector<double>;

Vec decompose(int kind, const Vec &x, int threads, int &status) {
    const std::size_t n = kind == EMD_REAL ? x.size() : x.size() / 2;
    emd_workspace *ws = nullptr;
    status = emd_workspace_create(&ws, n, kind, 4, threads);
    if (status != EMD_OK) return {};
    emd_options o;
    emd_options_init(&o, EMD_FIXED_ITERATIONS);
    o.nb_imfs = 3;
    emd_result r{};
    status = kind == EMD_REAL ? emd_decompose(ws, nullptr, x.data(), &o, &r)
                              : emd_decompose_complex(ws, nullptr, x.data(), &o, &r);
    Vec rows;
    if (status == EMD_OK) rows.assign(r.imfs, r.imfs + static_cast<std::size_t>(r.rows) * x.size());
    emd_result_free(&r);
    emd_workspace_free(ws);
    return rows;
}

TEST(ThreadsFaults, EachFailedAllocationEndsCleanly) {
    const int n = 3 * 16384 + 9;
    const Vec x = emdtest::standard_signal(n);
    Vec z;
    for (double v : x) {
        z.push_back(v);
        z.push_back(-v);
    }
    for (const int kind : {EMD_REAL, EMD_COMPLEX_CURVES, EMD_COMPLEX_PROJECTIONS}) {
        const Vec &input = kind == EMD_REAL ? x : z;
        int status = 0;
        const Vec want = decompose(kind, input, 1, status);
        ASSERT_EQ(status, EMD_OK);
        emdtest::each_allocation_failing(
            [&] { return decompose(kind, input, 4, status); },
            [&](const Vec &got, long nth) {
                ASSERT_TRUE(status == EMD_ERR_NO_MEMORY || status == EMD_OK) << kind << " allocation " << nth;
                if (status == EMD_OK) EXPECT_TRUE(emdtest::same_bits(got, want)) << kind << " allocation " << nth;
            },
            [&](const Vec &got) {
                // No allocation failed: the rows of one thread.
                ASSERT_EQ(status, EMD_OK);
                EXPECT_TRUE(emdtest::same_bits(got, want)) << kind;
            });
    }
}

}  // namespace
