// The Hilbert spectral analysis of a decomposition, timed per sample and
// per IMF, beside one sifting iteration of the same size and a triad.
//
// Rows: the three tones of the standard signal as IMFs,
//   sin(2 pi i / 7.3), 0.5 sin(2 pi i / 50), 0.25 sin(2 pi i / 400),
// and the trend 1e-4 i as the residue, on
//   even:    T = 0, 1, ..., n - 1 (the transform alone);
//   uneven:  T jittered by a tenth of a step (resampling by the spline there and back);
//   prime:   n moved up to the next prime (the transform by Bluestein's algorithm).
//
// hht_threads: 8 IMFs (tones of periods 7.3 x 1.6^r, amplitude 2^-r) of n
// samples through emd_hht_with on one thread and on all of them, the two
// timed in turn within each iteration, for the methods hilbert and dq:
// speedup (one thread's time over all threads'), and each one's
// ns_per_sample_imf. bench/hht_vs_scipy.py times scipy on the same rows.
//
// Counters: hht_ns_per_sample_imf (emd_hht / n / 3), spectrum_ns_per_sample_imf
// (emd_hilbert_spectrum, the same rows and the residue), sifting_ns_per_sample
// (one sifting iteration of emdc_fix([], x, 10, 1) through the simulated
// host, x the rows' sum), hht_per_sifting (their ratio) and
// triads_per_sample_imf.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <vector>

#include "emd.h"
#include "emd_c.h"
#include "emd_host.h"
#include "triad.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kImfs = 3;

bool is_prime(std::size_t n) {
    if (n < 2) return false;
    for (std::size_t p = 2; p * p <= n; ++p)
        if (n % p == 0) return false;
    return true;
}

enum Instants { even = 0, uneven = 1, prime = 2 };

// Seconds of one sifting iteration on x, through the host as a command
// runs it: emdc_fix([], x, 10, 1), divided by the iterations it made.
double sifting_seconds(const std::vector<double> &x) {
    emdh_set_gateway(emd_c_);
    emdh_reset();
    const double iterations = 10.0, one = 1.0;
    emdh_push_double(0, 0, nullptr);
    emdh_push_double(1, static_cast<int>(x.size()), x.data());
    emdh_push_double(1, 1, &iterations);
    emdh_push_double(1, 1, &one);
    double best = 0.0;
    for (int r = 0; r < 3; ++r) {
        const auto start = std::chrono::steady_clock::now();
        emdh_run("emdc_fix", 2);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        int rows = 0, cols = 0;
        const double *counts = nullptr, *imag = nullptr;
        if (emdh_output(2, &rows, &cols, &counts, &imag) == 0 || cols < 1 || counts[0] < 1) return 0.0;
        const double per_iteration = took.count() / counts[0];
        if (r == 0 || per_iteration < best) best = per_iteration;
    }
    emdh_reset();
    return best;
}

void hht_rows(benchmark::State &state) {
    auto n = static_cast<std::size_t>(state.range(0));
    const auto instants = static_cast<Instants>(state.range(1));
    if (instants == prime)
        while (!is_prime(n)) ++n;
    std::vector<double> t(n), rows((kImfs + 1) * n), x(n, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        const double i = static_cast<double>(k);
        t[k] = instants == uneven ? i + 0.1 * std::sin(0.37 * i) : i;
        const double v[kImfs + 1] = {std::sin(2 * kPi * t[k] / 7.3), 0.5 * std::sin(2 * kPi * t[k] / 50),
                                     0.25 * std::sin(2 * kPi * t[k] / 400), 1e-4 * t[k]};
        for (int r = 0; r <= kImfs; ++r) {
            rows[static_cast<std::size_t>(r) * n + k] = v[r];
            x[k] += v[r];
        }
    }
    const double triad = emdbench::best_triad_seconds(n);
    const double sifting = sifting_seconds(x);
    std::vector<double> amplitude(kImfs * n), frequency(kImfs * n);
    emd_spectrum_options options;
    emd_spectrum_options_init(&options);

    double hht_seconds = 0.0, spectrum_seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = emd_hht(t.data(), rows.data(), n, kImfs, 0, amplitude.data(), frequency.data());
        const auto middle = std::chrono::steady_clock::now();
        emd_spectrum spectrum{};
        const int spectrum_status =
            emd_hilbert_spectrum(t.data(), rows.data(), n, kImfs + 1, 0, &options, &spectrum);
        const auto end = std::chrono::steady_clock::now();
        emd_spectrum_free(&spectrum);
        if (status != EMD_OK || spectrum_status != EMD_OK) {
            state.SkipWithError("the spectrum failed");
            break;
        }
        benchmark::DoNotOptimize(frequency.data());
        hht_seconds += std::chrono::duration<double>(middle - start).count();
        spectrum_seconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    const double runs = static_cast<double>(state.iterations());
    const double per_sample_imf = static_cast<double>(n) * kImfs;
    const double hht = hht_seconds / runs / per_sample_imf;
    state.counters["n"] = static_cast<double>(n);
    state.counters["hht_ns_per_sample_imf"] = hht * 1e9;
    state.counters["spectrum_ns_per_sample_imf"] = spectrum_seconds / runs / per_sample_imf * 1e9;
    state.counters["sifting_ns_per_sample"] = sifting / static_cast<double>(n) * 1e9;
    state.counters["hht_per_sifting"] = hht / (sifting / static_cast<double>(n));
    state.counters["triads_per_sample_imf"] = hht / (triad / static_cast<double>(n));
}

// Seconds of one emd_hht_with call.
double hht_seconds(const std::vector<double> &rows, std::size_t n, int nrows, int method, int threads,
                   std::vector<double> &amplitude, std::vector<double> &frequency) {
    emd_hht_options o;
    emd_hht_options_init(&o);
    o.method = method;
    o.threads = threads;
    const auto start = std::chrono::steady_clock::now();
    const int status = emd_hht_with(nullptr, rows.data(), n, nrows, 0, &o, amplitude.data(), frequency.data());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return status == EMD_OK ? took.count() : -1.0;
}

void hht_threads(benchmark::State &state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const int method = static_cast<int>(state.range(1));
    constexpr int kRows = 8;
    std::vector<double> rows(kRows * n), amplitude(kRows * n), frequency(kRows * n);
    for (int r = 0; r < kRows; ++r)
        for (std::size_t k = 0; k < n; ++k)
            rows[static_cast<std::size_t>(r) * n + k] =
                std::ldexp(std::sin(2 * kPi * static_cast<double>(k) / (7.3 * std::pow(1.6, r))), -r);
    double one = 0.0, all = 0.0;
    for (auto _ : state) {
        const double a = hht_seconds(rows, n, kRows, method, 1, amplitude, frequency);
        const double b = hht_seconds(rows, n, kRows, method, 0, amplitude, frequency);
        if (a < 0 || b < 0) {
            state.SkipWithError("emd_hht_with failed");
            break;
        }
        benchmark::DoNotOptimize(frequency.data());
        one += a;
        all += b;
        state.SetIterationTime(a + b);
    }
    const double per = static_cast<double>(state.iterations()) * static_cast<double>(n) * kRows;
    state.counters["speedup"] = one / all;
    state.counters["one_thread_ns_per_sample_imf"] = one / per * 1e9;
    state.counters["all_threads_ns_per_sample_imf"] = all / per * 1e9;
}

}  // namespace

BENCHMARK(hht_threads)
    ->ArgsProduct({{1000000}, {EMD_HHT_HILBERT, EMD_HHT_DQ}})
    ->ArgNames({"n", "method"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK(hht_rows)
    ->ArgsProduct({{10000, 100000, 1000000, 10000000}, {even, uneven, prime}})
    ->ArgNames({"n", "instants"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Threads(1);

BENCHMARK_MAIN();
