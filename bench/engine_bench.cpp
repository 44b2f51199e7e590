// The engine called directly (include/emd.h) with a reused workspace, beside
// the same decomposition through the simulated host and the command:
// emdc_fix([], x, 10, 8) on the standard signal
//
//   x[i] = sin(2 pi i / 50) + 0.5 sin(2 pi i / 7.3) + 0.25 sin(2 pi i / 400) + 1e-4 i
//
// Counters as in emdc_bench: ns per sample per sifting iteration, and the
// same time in triads over n doubles measured in this run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <vector>

#include "emd.h"
#include "emd_c.h"
#include "emd_host.h"
#include "engine_timing.h"
#include "host_emdc_fix.h"
#include "signals.h"
#include "triad.h"

namespace {

using emdbench::standard_signal;

void report(benchmark::State &state, std::size_t n, double seconds, double sifts, double triad) {
    if (sifts <= 0) return;
    const double per_iteration = seconds / sifts;
    state.counters["ns_per_sample_iteration"] = per_iteration / static_cast<double>(n) * 1e9;
    state.counters["triads_per_iteration"] = per_iteration / triad;
    state.counters["sifting_iterations"] = sifts / static_cast<double>(state.iterations());
}

void engine_direct(benchmark::State &state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const double triad = emdbench::best_triad_seconds(n);
    const std::vector<double> x = standard_signal(n);
    emd_options o;
    emd_options_init(&o, EMD_FIXED_ITERATIONS);
    o.iterations = 10;
    o.nb_imfs = 8;
    const emdbench::EngineTime took = emdbench::time_decompositions(state, x, o);
    report(state, n, took.seconds, took.sifts, triad);
}

void through_host(benchmark::State &state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const double triad = emdbench::best_triad_seconds(n);
    double seconds = 0.0, sifts = 0.0;
    if (!emdbench::run_emdc_fix_through_host(state, n, seconds, sifts)) return;
    report(state, n, seconds, sifts, triad);
}

}  // namespace

BENCHMARK(engine_direct)->RangeMultiplier(10)->Range(10000, 10000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(through_host)->RangeMultiplier(10)->Range(10000, 10000000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
