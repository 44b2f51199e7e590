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
//   member_in_plain        thread-seconds per member / one plain decomposition
//                          of the signal itself (which finds fewer IMFs, on
//                          fewer extrema, than a noisy member);
//   member_in_noisy_plain  thread-seconds per member / one plain
//                          decomposition of the signal with the same noise
//                          added, what a member decomposes (targets: EEMD
//                          <= 1.1, CEEMDAN <= 3 with its noise modes);
//   speedup                time with one thread / this time (target: at
//                          least 0.8 x threads up to the machine's cores).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <map>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "emd.h"
#include "signals.h"

namespace {

constexpr int kEnsemble = 100;

using emdbench::standard_signal;

struct Plain {
    double seconds = 0;  // one decomposition, best of three
    double sifts = 0;    // its sifting iterations
};

// The plain fixed-iteration decomposition of the signal, or of the signal
// with white noise of 0.2 times its standard deviation, by size.
Plain plain_run(std::size_t n, bool noisy) {
    static std::map<std::pair<std::size_t, bool>, Plain> known;
    if (auto it = known.find({n, noisy}); it != known.end()) return it->second;
    std::vector<double> x = standard_signal(n);
    if (noisy) {
        double mean = 0, squares = 0;
        for (double v : x) mean += v;
        mean /= static_cast<double>(n);
        for (double v : x) squares += (v - mean) * (v - mean);
        const double a = 0.2 * std::sqrt(squares / static_cast<double>(n - 1));
        std::mt19937_64 generator(1);
        std::normal_distribution<double> normal;
        for (double &v : x) v += a * normal(generator);
    }
    emd_workspace *ws = nullptr;
    emd_workspace_create(&ws, n, EMD_REAL, 0, 1);
    emd_options o;
    emd_options_init(&o, EMD_FIXED_ITERATIONS);
    o.nb_imfs = 8;
    Plain p;
    p.seconds = 1e300;
    for (int k = 0; k < 3; ++k) {
        emd_result r{};
        const auto start = std::chrono::steady_clock::now();
        emd_decompose(ws, nullptr, x.data(), &o, &r);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        p.seconds = std::min(p.seconds, took.count());
        p.sifts = 0;
        for (int row = 0; row < r.rows; ++row) p.sifts += r.iterations[row];
        emd_result_free(&r);
    }
    emd_workspace_free(ws);
    return known[{n, noisy}] = p;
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
    const Plain plain = plain_run(n, false);
    const Plain noisy = plain_run(n, true);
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
    const double thread_seconds = per_run * threads;
    state.counters["member_in_plain"] = thread_seconds / kEnsemble / plain.seconds;
    state.counters["member_in_noisy_plain"] = thread_seconds / kEnsemble / noisy.seconds;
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
