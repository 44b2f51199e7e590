// Each envelope spline through the engine, as engine_bench's engine_direct
// decomposes (emdc_fix([], x, 10, 8) on the standard signal, one thread):
// the natural spline's kernels against the other kinds' scalar ones.
//
//   x[i] = sin(2 pi i / 50) + 0.5 sin(2 pi i / 7.3) + 0.25 sin(2 pi i / 400) + 1e-4 i
//
// Counters: ns per sample per sifting iteration, and that time over the
// natural spline's measured in the same run (in_natural).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <vector>

#include "emd.h"
#include "engine_timing.h"
#include "signals.h"

namespace {

// The natural spline's ns per sample per sifting, by n, from its run.
std::map<std::size_t, double> natural_ns;

void spline(benchmark::State &state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    const std::vector<double> x = emdbench::standard_signal(n);
    emd_options o;
    emd_options_init(&o, EMD_FIXED_ITERATIONS);
    o.iterations = 10;
    o.nb_imfs = 8;
    o.spline = kind;
    const emdbench::EngineTime took = emdbench::time_decompositions(state, x, o);
    const double seconds = took.seconds, sifts = took.sifts;
    if (sifts <= 0) return;
    const double ns = seconds / sifts / static_cast<double>(n) * 1e9;
    if (kind == EMD_SPLINE_NATURAL) natural_ns[n] = ns;
    state.counters["ns_per_sample_iteration"] = ns;
    if (natural_ns.count(n) != 0) state.counters["in_natural"] = ns / natural_ns[n];
}

}  // namespace

// Natural first at each size, so that the others have its time to compare with.
BENCHMARK(spline)
    ->ArgsProduct({{100000, 1000000},
                   {EMD_SPLINE_NATURAL, EMD_SPLINE_NOT_A_KNOT, EMD_SPLINE_PCHIP, EMD_SPLINE_AKIMA}})
    ->ArgNames({"n", "spline"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
