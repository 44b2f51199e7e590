// How long decompositions that once never ended take now, next to an
// ordinary signal of the same size: compare each case's time with the
// "tones" case of its size (the ratio is what this measures; the machine's
// speed cancels out). Counters: rows given.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <vector>

#include "emd.h"

namespace {

std::vector<double> signal_of(int shape, int n) {
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        const double s = i;
        switch (shape) {
        case 0:  // tones: an ordinary signal
            x[i] = std::sin(2 * M_PI * s / 50) + 0.5 * std::sin(2 * M_PI * s / 730) + 0.2 * std::sin(2 * M_PI * s / 7.3);
            break;
        case 1:  // tones over a silent tail
            x[i] = i < n * 4 / 5 ? std::sin(2 * M_PI * s / 50) + 0.5 * std::sin(2 * M_PI * s / 730) : 0.0;
            break;
        case 2:  // alternating plateaus of ten samples
            x[i] = (i / 10) % 2;
            break;
        case 3:  // zeros, denormals and two NaNs
            if (i % 7 == 3) x[i] = (i % 2 ? 1 : -1) * std::numeric_limits<double>::denorm_min();
            if (i == n / 3 || i == n / 2) x[i] = std::numeric_limits<double>::quiet_NaN();
            break;
        }
    }
    return x;
}

void Decompose(benchmark::State &state) {
    const int shape = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    const int ending = static_cast<int>(state.range(2));
    const std::vector<double> x = signal_of(shape, n);
    emd_workspace *ws = nullptr;
    if (emd_workspace_create(&ws, static_cast<std::size_t>(n), EMD_REAL, 0, 1) != EMD_OK) {
        state.SkipWithError("no workspace");
        return;
    }
    emd_options o;
    emd_options_init(&o, ending);
    int rows = 0;
    for (auto _ : state) {
        emd_result r{};
        emd_decompose(ws, nullptr, x.data(), &o, &r);
        rows = r.rows;
        emd_result_free(&r);
    }
    state.counters["rows"] = rows;
    emd_workspace_free(ws);
}

// shape (0 tones, 1 silent tail, 2 plateaus, 3 denormals), n, ending.
BENCHMARK(Decompose)
    ->ArgNames({"shape", "n", "fixed"})
    ->ArgsProduct({{0, 1, 2, 3}, {4000, 20000}, {EMD_STOPPING_TEST, EMD_FIXED_ITERATIONS}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
