// sifting_table_bench [THREADS]: emd of white noise at 10^5 and 10^6 samples
// for each envelope spline and each stopping criterion, as a markdown
// table: IMFs, sifting iterations, and the time per sifting iteration in
// triads over n doubles (best of many, measured once per size in this run),
// beside the time as a ratio of the default's (natural spline, threshold
// test) measured in the same run. One thread by default: what an ensemble's
// member costs; the times are then the calling thread's CPU time, which a
// machine loaded by others does not stretch the way it stretches wall time
// (with threads, wall time). A plain program: the runs are long.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "emd.h"
#include <benchmark/benchmark.h>

namespace {

bool cpu_time = true;  // one thread: the calling thread's CPU time

double now() {
    if (cpu_time) {
        timespec ts;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The best of `runs` triads over n doubles, timed as the decompositions are.
double best_triad(std::size_t n, int runs) {
    std::vector<double> a(n, 0.0), b(n, 1.0), c(n, 2.0);
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const double start = now();
        for (std::size_t i = 0; i < n; ++i) a[i] = b[i] + 3.0 * c[i];
        benchmark::ClobberMemory();
        const double took = now() - start;
        benchmark::DoNotOptimize(a.data());
        if (took < best) best = took;
    }
    return best;
}

struct Figures {
    int imfs = 0;
    long long iterations = 0;
    double seconds = 1e300;
};

Figures run(const std::vector<double> &x, const emd_options &o, int threads, int repeats) {
    Figures f;
    emd_workspace *ws = nullptr;
    if (emd_workspace_create(&ws, x.size(), EMD_REAL, 0, threads) != EMD_OK) {
        std::fprintf(stderr, "no workspace\n");
        std::exit(1);
    }
    // Runs of more than two seconds are not repeated.
    for (int r = 0; r < repeats && (r == 0 || f.seconds < 2.0); ++r) {
        emd_result result{};
        const double start = now();
        if (emd_decompose(ws, nullptr, x.data(), &o, &result) != EMD_OK) {
            std::fprintf(stderr, "decomposition failed\n");
            std::exit(1);
        }
        const double s = now() - start;
        f.imfs = result.rows - 1;
        f.iterations = 0;
        for (int k = 0; k < result.rows; ++k) f.iterations += result.iterations[k];
        if (s < f.seconds) f.seconds = s;
        emd_result_free(&result);
    }
    emd_workspace_free(ws);
    return f;
}

}  // namespace

int main(int argc, char **argv) {
    const int threads = argc > 1 ? std::atoi(argv[1]) : 1;
    cpu_time = threads == 1;
    struct Criterion {
        const char *name;
        int ending, criterion;
    };
    const Criterion criteria[] = {{"threshold", EMD_STOPPING_TEST, EMD_THRESHOLD},
                                  {"cauchy, sd 0.2", EMD_STOPPING_TEST, EMD_CAUCHY},
                                  {"s_number, s 4", EMD_STOPPING_TEST, EMD_S_NUMBER},
                                  {"fixed, 10", EMD_FIXED_ITERATIONS, EMD_THRESHOLD}};
    const char *const splines[] = {"natural", "not-a-knot", "pchip", "akima"};
    // A configuration more than 10 times the default's time at 10^5 is not
    // run at 10^6 (akima with the threshold test on noise runs to the
    // iteration cap, IMF after IMF).
    bool slow[16] = {};
    double ratio_at_small[16] = {};
    std::printf("| n | spline | criterion | IMFs | iterations | triads/sifting | time / default |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const std::size_t n : {std::size_t{100000}, std::size_t{1000000}}) {
        std::mt19937_64 generator(n);
        std::normal_distribution<double> normal;
        std::vector<double> x(n);
        for (double &v : x) v = normal(generator);
        const double triad = best_triad(n, n <= 100000 ? 201 : 51);
        const int repeats = n <= 100000 ? 3 : 1;
        double base = 0.0;
        for (int spline = EMD_SPLINE_NATURAL; spline <= EMD_SPLINE_AKIMA; ++spline)
            for (const Criterion &c : criteria) {
                emd_options o;
                emd_options_init(&o, c.ending);
                o.criterion = c.criterion;
                o.spline = spline;
                const int key = 4 * spline + static_cast<int>(&c - criteria);
                if (n > 100000 && slow[key]) {
                    std::printf("| %zu | %s | %s | | | | not run (%.0fx the default at 10^5) |\n", n, splines[spline],
                                c.name, ratio_at_small[key]);
                    continue;
                }
                const bool is_default =
                    spline == EMD_SPLINE_NATURAL && c.criterion == EMD_THRESHOLD && c.ending == EMD_STOPPING_TEST;
                if (is_default) run(x, o, threads, 1);  // warms the pages and caches up
                const Figures f = run(x, o, threads, repeats);
                if (is_default) base = f.seconds;
                if (n <= 100000) {
                    ratio_at_small[key] = f.seconds / base;
                    slow[key] = f.seconds > 10.0 * base;
                }
                std::printf("| %zu | %s | %s | %d | %lld | %.1f | %.2f |\n", n, splines[spline], c.name, f.imfs,
                            f.iterations, f.seconds / static_cast<double>(f.iterations) / triad, f.seconds / base);
                std::fflush(stdout);
            }
    }
    return 0;
}
