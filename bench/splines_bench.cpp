// Each envelope spline through the engine, as engine_bench's engine_direct
// decomposes (emdc_fix([], x, 10, 8) on the standard signal, one thread):
// the natural spline's kernels against the other kinds' scalar ones.
//
//   x[i] = sin(2 pi i / 50) + 0.5 sin(2 pi i / 7.3) + 0.25 sin(2 pi i / 400) + 1e-4 i
//
// Counters: ns per sample per sifting iteration, and that time over the
// natural spline's measured in the same run (in_natural).
//
// complex_spline: the same for cemdc_fix-like decompositions (10
// iterations, 6 IMFs, NBPHASES 4) of the standard complex signal through
// the engine, each kind of complex mean with each spline, on 1 and 4
// threads. Counters: triads_per_iteration_direction (the time of one
// sifting iteration and direction over a triad of n doubles, the same
// run), in_natural (over the natural spline's on the same threads) and
// speed_up (the one-thread time over this one).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <vector>

#include <chrono>
#include <cmath>

#include "emd.h"
#include "engine_timing.h"
#include "signals.h"
#include "triad.h"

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

// z[i] = exp(2 pi i i/50) + 0.5 exp(-2 pi i i/7.3) + 0.25 exp(2 pi i i/400), as (re, im) pairs.
std::vector<double> standard_complex_signal(std::size_t n) {
    const double pi = 3.14159265358979323846;
    std::vector<double> z(2 * n);
    for (std::size_t k = 0; k < n; ++k) {
        const double i = static_cast<double>(k);
        const double a = 2 * pi * i / 50, b = -2 * pi * i / 7.3, c = 2 * pi * i / 400;
        z[2 * k] = std::cos(a) + 0.5 * std::cos(b) + 0.25 * std::cos(c);
        z[2 * k + 1] = std::sin(a) + 0.5 * std::sin(b) + 0.25 * std::sin(c);
    }
    return z;
}

// Seconds per sifting iteration by (mean kind, threads, spline), from the runs so far.
std::map<std::vector<int>, double> complex_seconds;

void complex_spline(benchmark::State &state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    const int threads = static_cast<int>(state.range(2));
    const int spline = static_cast<int>(state.range(3));
    const int nbphases = 4;
    const std::vector<double> z = standard_complex_signal(n);
    const double triad = emdbench::best_triad_seconds(n);
    emd_options o;
    emd_options_init(&o, EMD_FIXED_ITERATIONS);
    o.iterations = 10;
    o.nb_imfs = 6;
    o.nbphases = nbphases;
    o.spline = spline;
    emd_workspace *ws = nullptr;
    if (emd_workspace_create(&ws, n, kind, nbphases, threads) != EMD_OK) {
        state.SkipWithError("no workspace");
        return;
    }
    double seconds = 0.0, sifts = 0.0;
    for (auto _ : state) {
        emd_result r{};
        const auto start = std::chrono::steady_clock::now();
        const int status = emd_decompose_complex(ws, nullptr, z.data(), &o, &r);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        if (status != EMD_OK) {
            state.SkipWithError(emd_strerror(status));
            break;
        }
        for (int k = 0; k < r.rows; ++k) sifts += r.iterations[k];
        seconds += took.count();
        emd_result_free(&r);
    }
    emd_workspace_free(ws);
    if (sifts <= 0) return;
    const double per_sift = seconds / sifts;
    complex_seconds[{kind, threads, spline}] = per_sift;
    state.counters["triads_per_iteration_direction"] = per_sift / nbphases / triad;
    state.counters["sifting_iterations"] = sifts / static_cast<double>(state.iterations());
    const auto natural = complex_seconds.find({kind, threads, EMD_SPLINE_NATURAL});
    if (natural != complex_seconds.end()) state.counters["in_natural"] = per_sift / natural->second;
    const auto alone = complex_seconds.find({kind, 1, spline});
    if (alone != complex_seconds.end()) state.counters["speed_up"] = alone->second / per_sift;
}

}  // namespace

// Natural first at each size, so that the others have its time to compare with.
BENCHMARK(spline)
    ->ArgsProduct({{100000, 1000000},
                   {EMD_SPLINE_NATURAL, EMD_SPLINE_NOT_A_KNOT, EMD_SPLINE_PCHIP, EMD_SPLINE_AKIMA}})
    ->ArgNames({"n", "spline"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One thread first, natural first, so that the ratios have their references.
BENCHMARK(complex_spline)
    ->ArgsProduct({{100000},
                   {EMD_COMPLEX_CURVES, EMD_COMPLEX_PROJECTIONS},
                   {1, 4},
                   {EMD_SPLINE_NATURAL, EMD_SPLINE_NOT_A_KNOT, EMD_SPLINE_PCHIP, EMD_SPLINE_AKIMA}})
    ->ArgNames({"n", "kind", "threads", "spline"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
