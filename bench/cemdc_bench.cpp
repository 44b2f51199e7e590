// cemdc_fix and cemdc2_fix on the standard complex signal through the
// simulated host, timed per sample, per sifting iteration and per
// direction, and in triads of the same size.
//
//   z[i] = exp(2 pi i i/50) + 0.5 exp(-2 pi i i/7.3) + 0.25 exp(2 pi i i/400)
//   cemdc_fix([], z, 10, 6, NBPHASES), cemdc2_fix([], z, 10, 6, NBPHASES)
//
// Arguments: n, NBPHASES. Counters: ns_per_sample_iteration_direction (call
// time / n / iterations done, the sum of the counts row / NBPHASES),
// triad_ns_per_sample (best triad over n doubles / n),
// triads_per_iteration_direction (their ratio).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <vector>

#include "emd_c.h"
#include "emd_host.h"
#include "triad.h"

namespace {

void push_standard_signal(std::size_t n) {
    const double pi = 3.14159265358979323846;
    std::vector<double> re(n), im(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double i = static_cast<double>(k);
        const double a = 2 * pi * i / 50, b = -2 * pi * i / 7.3, c = 2 * pi * i / 400;
        re[k] = std::cos(a) + 0.5 * std::cos(b) + 0.25 * std::cos(c);
        im[k] = std::sin(a) + 0.5 * std::sin(b) + 0.25 * std::sin(c);
    }
    emdh_push_complex(1, static_cast<int>(n), re.data(), im.data());
}

void run(benchmark::State &state, const char *command) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const double nbphases = static_cast<double>(state.range(1));
    const double triad = emdbench::best_triad_seconds(n);

    emdh_set_gateway(emd_c_);
    emdh_reset();
    const double iterations = 10, nb_imfs = 6;
    emdh_push_double(0, 0, nullptr);
    push_standard_signal(n);
    emdh_push_double(1, 1, &iterations);
    emdh_push_double(1, 1, &nb_imfs);
    emdh_push_double(1, 1, &nbphases);

    double seconds = 0.0, sifts = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        emdh_run(command, 2);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        int rows = 0, cols = 0;
        const double *counts = nullptr, *imag = nullptr;
        if (emdh_output(2, &rows, &cols, &counts, &imag) == 0 || emdh_error_count() != 0) {
            state.SkipWithError("the command failed");
            break;
        }
        double total = 0;
        for (int k = 0; k < cols; ++k) total += counts[k];
        seconds += took.count();
        sifts += total;
    }
    emdh_reset();
    if (sifts > 0) {
        const double runs = static_cast<double>(state.iterations());
        const double per_direction = seconds / runs / (sifts / runs) / nbphases;
        state.counters["ns_per_sample_iteration_direction"] = per_direction / static_cast<double>(n) * 1e9;
        state.counters["triad_ns_per_sample"] = triad / static_cast<double>(n) * 1e9;
        state.counters["triads_per_iteration_direction"] = per_direction / triad;
        state.counters["sifting_iterations"] = sifts / runs;
    }
}

void cemdc_fix_standard(benchmark::State &state) { run(state, "cemdc_fix"); }
void cemdc2_fix_standard(benchmark::State &state) { run(state, "cemdc2_fix"); }

void sizes(benchmark::internal::Benchmark *b) {
    for (int nbphases : {4, 16})
        for (int n : {10000, 100000, 1000000}) b->Args({n, nbphases});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Threads(1);
}

}  // namespace

BENCHMARK(cemdc_fix_standard)->Apply(sizes);
BENCHMARK(cemdc2_fix_standard)->Apply(sizes);

BENCHMARK_MAIN();
