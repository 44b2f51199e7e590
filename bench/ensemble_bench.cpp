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
//
// eemd_spline and ceemdan_spline: the same call for each envelope spline
// the real ensembles take (natural, not-a-knot, pchip, akima), natural
// first at each size and thread count:
//   triads_per_sifting     call time / sifting iterations of the members /
//                          one triad over n doubles (best of 51, measured
//                          once per size in this run);
//   siftings               the members' sifting iterations per call;
//   in_natural             this time per sifting over the natural spline's
//                          (target for not-a-knot, the ensembles' default:
//                          <= 1.1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <map>
#include <random>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "emd.h"
#include "signals.h"
#include "triad.h"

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

// One ensemble call per benchmark iteration; seconds and member siftings
// summed over them. False on a failure (the benchmark then ends).
bool time_ensembles(benchmark::State &state, const std::vector<double> &x, const emd_ensemble_options &o,
                    double &seconds, double &sifts) {
    seconds = sifts = 0.0;
    for (auto _ : state) {
        emd_result r{};
        const auto start = std::chrono::steady_clock::now();
        const int status = emd_ensemble(nullptr, x.data(), x.size(), &o, &r);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        if (status != EMD_OK) {
            state.SkipWithError(emd_strerror(status));
            return false;
        }
        for (int k = 0; k < r.rows; ++k) sifts += r.iterations[k];
        emd_result_free(&r);
        seconds += took.count();
    }
    return true;
}

// Seconds per member sifting with the natural spline, by method, size and
// threads; the best triad by size, measured once.
std::map<std::tuple<int, std::size_t, int>, double> natural_seconds;
double triad_seconds(std::size_t n) {
    static std::map<std::size_t, double> known;
    if (auto it = known.find(n); it != known.end()) return it->second;
    return known[n] = emdbench::best_triad_seconds(n, 51);
}

void ensemble_spline(benchmark::State &state, int method) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const int spline = static_cast<int>(state.range(2));
    const std::vector<double> x = standard_signal(n);
    const double triad = triad_seconds(n);
    emd_ensemble_options o;
    emd_ensemble_options_init(&o, method);
    o.ensemble = kEnsemble;
    o.noise = 0.2;
    o.iterations = 10;
    o.nb_imfs = 8;
    o.threads = threads;
    o.spline = spline;
    double seconds = 0.0, sifts = 0.0;
    if (!time_ensembles(state, x, o, seconds, sifts) || sifts <= 0) return;
    const double per_sifting = seconds / sifts;
    const auto key = std::make_tuple(method, n, threads);
    if (spline == EMD_SPLINE_NATURAL) natural_seconds[key] = per_sifting;
    state.counters["triads_per_sifting"] = per_sifting / triad;
    state.counters["siftings"] = sifts / static_cast<double>(state.iterations());
    if (natural_seconds.count(key) != 0) state.counters["in_natural"] = per_sifting / natural_seconds[key];
    state.counters["threads"] = threads;
}

void eemd_spline(benchmark::State &state) { ensemble_spline(state, EMD_EEMD); }
void ceemdan_spline(benchmark::State &state) { ensemble_spline(state, EMD_CEEMDAN); }

void spline_cases(benchmark::internal::Benchmark *b) {
    const int all = static_cast<int>(std::thread::hardware_concurrency());
    struct Case {
        long n;
        int threads;
    };
    // 10^5 on one thread: the two splines of the fast kernels alone (the
    // scalar kinds take tens of seconds there).
    for (const Case c : {Case{10000, 1}, Case{10000, all}, Case{100000, 1}, Case{100000, all}})
        for (int spline : {EMD_SPLINE_NATURAL, EMD_SPLINE_NOT_A_KNOT, EMD_SPLINE_PCHIP, EMD_SPLINE_AKIMA})
            if (c.n < 100000 || c.threads > 1 || spline <= EMD_SPLINE_NOT_A_KNOT) b->Args({c.n, c.threads, spline});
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

BENCHMARK(eemd_spline)
    ->Apply(spline_cases)
    ->ArgNames({"n", "threads", "spline"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(ceemdan_spline)
    ->Apply(spline_cases)
    ->ArgNames({"n", "threads", "spline"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

BENCHMARK_MAIN();
