// The ensembles with the Nth allocation failing, N = 1, 2, ... until a run
// is clean, on one thread and on several: a clean error, no rows, nothing
// leaked (the sanitizer build checks), and then the very rows of a clean run.
// Also: CEEMDAN's noise residues kept between stages or drawn again give
// the same bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "emd.h"
#include "ensemble/ensemble.h"
#include "failing_allocations.h"

namespace {

// Sums two sines with periods of 30 and 6.1 samples. Nothing in it is random, so every run in a
// test starts from identical input.
std::vector<double> signal(int n) {
    std::vector<double> x;
    for (int i = 0; i < n; ++i) x.push_back(std::sin(2 * M_PI * i / 30) + 0.4 * std::sin(2 * M_PI * i / 6.1));
    return x;
}

TEST(EnsembleFaults, EveryFailedAllocationEndsCleanly) {
    const int n = 3000;  // rows added in several chunks
    const std::vector<double> x = signal(n);
    std::vector<double> z;
    for (double v : x) {
        z.push_back(v);
        // A complex row is interleaved as real, imaginary, so z holds 2n doubles for n samples;
        // the imaginary part is half the real one.
        z.push_back(0.5 * v);
    }
    for (int method : {EMD_EEMD, EMD_CEEMDAN}) {
        for (bool complex : {false, true}) {
            for (int threads : {1, 3}) {
                emd_ensemble_options o;
                emd_ensemble_options_init(&o, method);
                o.ensemble = 6;
                o.nb_imfs = 3;
                o.threads = threads;
                // Starts zeroed with a null imfs, which leaves the library to allocate the rows;
                // those allocations are then among the ones made to fail below.
                emd_result clean{};
                ASSERT_EQ(complex ? emd_ensemble_complex(nullptr, z.data(), n, &o, &clean)
                                  : emd_ensemble(nullptr, x.data(), n, &o, &clean),
                          EMD_OK);
                // Carries a run's status and its result together from the first callback to the
                // checks. Whichever check receives it frees the result.
                struct Run {
                    int status;
                    emd_result r;
                };
                // The first callback makes one run, the second judges a run in which an allocation
                // failed, the third judges the run that got through. All use the same options o,
                // seed included, so the last one can be held against clean bit for bit.
                emdtest::each_allocation_failing(
                    [&] {
                        Run run{EMD_OK, {}};
                        run.status = complex ? emd_ensemble_complex(nullptr, z.data(), n, &o, &run.r)
                                             : emd_ensemble(nullptr, x.data(), n, &o, &run.r);
                        return run;
                    },
                    [&](Run run, long nth) {
                        // A failed allocation is never passed over.
                        EXPECT_NE(run.status, EMD_OK) << "allocation " << nth << " failed, yet the run went on";
                        EXPECT_EQ(run.status, EMD_ERR_NO_MEMORY) << "allocation " << nth;
                        EXPECT_EQ(run.r.imfs, nullptr);
                        EXPECT_EQ(run.r.rows, 0);
                        emd_result_free(&run.r);
                    },
                    [&](Run run) {
                        EXPECT_EQ(run.status, EMD_OK);
                        EXPECT_EQ(run.r.rows, clean.rows);
                        // The byte count comes from this run's row count, so the comparison is
                        // made only when both counts agree; otherwise it could read past the end
                        // of clean's rows. Four complex rows of 3000 samples are 4 * 2 * 3000 =
                        // 24000 doubles.
                        if (run.r.rows == clean.rows)
                            EXPECT_EQ(std::memcmp(run.r.imfs, clean.imfs, sizeof(double) * run.r.n *
                                                                             (complex ? 2 : 1) *
                                                                             static_cast<std::size_t>(run.r.rows)),
                                      0);
                        emd_result_free(&run.r);
                    },
                    2000);
                // Freed only after the whole series of runs, because the last callback still reads
                // clean.imfs.
                emd_result_free(&clean);
            }
        }
    }
}

// Calls run_ceemdan directly, since the noise budget is set here on the internal input. Each
// signal runs twice with everything equal but that budget, and the two row buffers are compared as
// raw bytes.
TEST(EnsembleInternals, KeptAndRedrawnNoiseResiduesGiveTheSameBits) {
    const int n = 500;
    const std::vector<double> x = signal(n);
    std::vector<double> t(static_cast<std::size_t>(n));
    // The instants are written out as 0, 1, 2, ... here, where the test above passes null for
    // them.
    for (int i = 0; i < n; ++i) t[static_cast<std::size_t>(i)] = i;
    for (bool complex : {false, true}) {
        std::vector<double> z;
        for (double v : x) {
            z.push_back(v);
            if (complex) z.push_back(-0.3 * v);
        }
        std::vector<std::vector<double>> results;
        // The first pass has the library's own budget; the second has zero, which leaves no room
        // to keep residues, so they must be drawn again.
        for (std::size_t budget : {emd::detail::kNoiseResidueBudget, std::size_t{0}}) {
            emd::detail::EnsembleInput in;
            in.n = n;
            in.complex = complex;
            in.t = t.data();
            in.x = z.data();
            in.ensemble = 5;
            in.nb_imfs = 5;
            in.threads = 2;
            in.noise_budget = budget;
            // Room for five IMFs and the residue, six rows in all. The caller owns both buffers,
            // and out only points into them.
            std::vector<double> rows(static_cast<std::size_t>(in.nb_imfs + 1) * in.row_doubles(), 0.0);
            std::vector<long long> its(static_cast<std::size_t>(in.nb_imfs + 1), 0);
            emd::detail::EnsembleRows out;
            out.rows = rows.data();
            out.iterations = its.data();
            ASSERT_EQ(emd::detail::run_ceemdan(in, out), EMD_OK);
            // All six rows must be filled; otherwise the comparison below would partly match the
            // zeros the buffers began with.
            EXPECT_EQ(out.count, 6);
            results.push_back(rows);
        }
        EXPECT_EQ(std::memcmp(results[0].data(), results[1].data(), results[0].size() * sizeof(double)), 0)
            << "complex " << complex;
    }
}

}  // namespace
