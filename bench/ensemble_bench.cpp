// EEMD and CEEMDAN through include/emd.h on the standard signal, beside a
// plain fixed-iteration decomposition of the same size, for 1, 2, 4, 8 and
// all threads.
//
//   x[i] = sin(2 pi i / 50) + 0.5 sin(2 pi i / 7.3) + 0.25 sin(2 pi i / 400) + 1e-4 i
//   ENSEMBLE 100, NOISE 0.2, 10 iterations, 8 IMFs
//
// Counters:
//   ns_per_sample_sifting  call time / n / sifting iterations of the signal's
//                          members (CEEMDAN's noise siftings are in the time,
//                          not in the count);
//   member_in_plain        time per member / time of one plain decomposition
//                          (targets: EEMD <= 1.1, CEEMDAN <= 3);
//   speedup                time with one thread / this time (target: at
//                          least 0.8 x threads up to the machine's cores).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "emd.h"

namespace {

constexpr int kEnsemble = 100;

std::vector<double> standard_signal(std::size_t n) {
    const double pi = 3.14159265358979323846;
    std::vector<double> x(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double i = static_cast<double>(k);
        x[k] = std::sin(2 * pi * i / 50) + 0.5 * std::sin(2 * pi * i / 7.3) + 0.25 * std::sin(2 * pi * i / 400) +
               1e-4 * i;
    }
    return x;
}

// Seconds of one plain decomposition (best of three), by size.
double plain_seconds(std::size_t n) {
    static std::map<std::size_t, double> known;
    if (auto it = known.find(n); it != known.end()) return it->second;
    const std::vector<double> x = standard_signal(n);
    emd_workspace *ws = nullptr;
    emd_workspace_create(&ws, n, EMD_REAL, 0, 1);
    emd_options o;
    emd_options_init(&o, EMD_FIXED_ITERATIONS);
    o.nb_imfs = 8;
    double best = 1e300;
    for (int k = 0; k < 3; ++k) {
        emd_result r{};
        const auto start = std::chrono::steady_clock::now();
        emd_decompose(ws, nullptr, x.data(), &o, &r);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        emd_result_free(&r);
    }
    emd_workspace_free(ws);
    return known[n] = best;
}

// Seconds with one thread, by method and size: the first run of each pair.
std::map<std::pair<int, std::size_t>, double> &one_thread_seconds() {
    static std::map<std::pair<int, std::size_t>, double> m;
    return m;
}

void ensemble(benchmark::State &state, int method) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const std::vector<double> x = standard_signal(n);
    const double plain = plain_seconds(n);
    emd_ensemble_options o;
    emd_ensemble_options_init(&o, method);
    o.ensemble = kEnsemble;
    o.noise = 0.2;
    o.iterations = 10;
    o.nb_imfs = 8;
    o.threads = threads;

    double seconds = 0.0, sifts = 0.0;
    for (auto _ : state) {
        emd_result r{};
        const auto start = std::chrono::steady_clock::now();
        const int status = emd_ensemble(nullptr, x.data(), n, &o, &r);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        if (status != EMD_OK) {
            state.SkipWithError(emd_strerror(status));
            break;
        }
        double total = 0;
        for (int k = 0; k < r.rows; ++k) total += r.iterations[k];
        emd_result_free(&r);
        seconds += took.count();
        sifts += total;
    }
    const double runs = static_cast<double>(state.iterations());
    if (sifts <= 0) return;
    const double per_run = seconds / runs;
    auto &single = one_thread_seconds();
    const auto key = std::make_pair(method, n);
    if (threads == 1) single[key] = per_run;
    state.counters["ns_per_sample_sifting"] = per_run / (sifts / runs) / static_cast<double>(n) * 1e9;
    state.counters["member_in_plain"] = per_run / kEnsemble / plain;
    if (single.count(key) != 0) state.counters["speedup"] = single[key] / per_run;
    state.counters["threads"] = threads;
}

void eemd(benchmark::State &state) { ensemble(state, EMD_EEMD); }
void ceemdan(benchmark::State &state) { ensemble(state, EMD_CEEMDAN); }

void thread_counts(benchmark::internal::Benchmark *b) {
    const int all = static_cast<int>(std::thread::hardware_concurrency());
    for (long n : {10000L, 100000L}) {
        for (int t : {1, 2, 4, 8}) b->Args({n, t});
        if (all > 8) b->Args({n, all});
    }
}

}  // namespace

BENCHMARK(eemd)->Apply(thread_counts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ceemdan)->Apply(thread_counts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
