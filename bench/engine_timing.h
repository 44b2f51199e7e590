// The engine's decompositions timed as the benchmarks time them: one real
// decomposition per benchmark iteration on a reused one-thread workspace.
#ifndef EMD_BENCH_ENGINE_TIMING_H
#define EMD_BENCH_ENGINE_TIMING_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "emd.h"

namespace emdbench {

struct EngineTime {
    double seconds = 0.0;  // in emd_decompose, over all the benchmark's iterations
    double sifts = 0.0;    // sifting iterations over them
};

// Decomposes x with options once per benchmark iteration (the manual time);
// a failure ends the benchmark with the engine's message.
inline EngineTime time_decompositions(benchmark::State &state, const std::vector<double> &x,
                                      const emd_options &options) {
    EngineTime total;
    emd_workspace *ws = nullptr;
    if (emd_workspace_create(&ws, x.size(), EMD_REAL, 0, 1) != EMD_OK) {
        state.SkipWithError("no workspace");
        return total;
    }
    for (auto _ : state) {
        emd_result r{};
        const auto start = std::chrono::steady_clock::now();
        const int status = emd_decompose(ws, nullptr, x.data(), &options, &r);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        if (status != EMD_OK) {
            state.SkipWithError(emd_strerror(status));
            break;
        }
        for (int k = 0; k < r.rows; ++k) total.sifts += r.iterations[k];
        total.seconds += took.count();
        emd_result_free(&r);
    }
    emd_workspace_free(ws);
    return total;
}

}  // namespace emdbench

#endif  // EMD_BENCH_ENGINE_TIMING_H
