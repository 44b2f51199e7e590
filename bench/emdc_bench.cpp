// emdc_fix on the standard signal through the simulated host, timed per
// sample and per sifting iteration, and in triads of the same size.
//
//   x[i] = sin(2 pi i / 50) + 0.5 sin(2 pi i / 7.3) + 0.25 sin(2 pi i / 400) + 1e-4 i
//   emdc_fix([], x, 10, 8)
//
// Counters: ns_per_sample_iteration (call time / n / iterations done, the
// sum of the counts row), triad_ns_per_sample (best triad over n doubles /
// n), triads_per_iteration (their ratio).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <vector>

#include "emd_c.h"
#include "emd_host.h"
#include "host_emdc_fix.h"
#include "signals.h"
#include "triad.h"

namespace {

void emdc_fix_standard(benchmark::State &state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const double triad = emdbench::best_triad_seconds(n);

    double seconds = 0.0, sifts = 0.0;
    if (!emdbench::run_emdc_fix_through_host(state, n, seconds, sifts)) return;
    if (sifts > 0) {
        const double per_iteration = seconds / static_cast<double>(state.iterations()) /
                                     (sifts / static_cast<double>(state.iterations()));
        state.counters["ns_per_sample_iteration"] = per_iteration / static_cast<double>(n) * 1e9;
        state.counters["triad_ns_per_sample"] = triad / static_cast<double>(n) * 1e9;
        state.counters["triads_per_iteration"] = per_iteration / triad;
        state.counters["sifting_iterations"] = sifts / static_cast<double>(state.iterations());
    }
}

}  // namespace

BENCHMARK(emdc_fix_standard)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Threads(1);

BENCHMARK_MAIN();
