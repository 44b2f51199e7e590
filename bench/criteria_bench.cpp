// criteria_bench [THREADS]: emd of white noise at 10^5 and 10^6 samples with
// each stopping criterion against the default threshold test: IMFs, total
// sifting iterations, wall time (best of a few runs), ns per sample per
// sifting, and the iterations and time as ratios of the default's measured
// in the same run. A plain program: the runs are long.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "emd.h"

namespace {

struct Figures {
    int imfs = 0;
    long long iterations = 0;
    // Starts far above a real time, so the first run's time replaces it.
    double seconds = 1e300;
};

// Keeps the smallest time over the repeats, while the IMF and iteration counts are those of the
// last one. A failure ends the whole program, so the caller gets no partial figures. With repeats
// below 1 the starting values would come back.
Figures run(const std::vector<double> &x, const emd_options &o, int threads, int repeats) {
    Figures f;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        emd_workspace *ws = nullptr;
        emd_result result{};
        // The clock is already running here, so making the workspace counts in the time; freeing
        // it and the result does not.
        if (emd_workspace_create(&ws, x.size(), EMD_REAL, 0, threads) != EMD_OK ||
            emd_decompose(ws, nullptr, x.data(), &o, &result) != EMD_OK) {
            std::fprintf(stderr, "decomposition failed\n");
            std::exit(1);
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The last row is the residue, not an IMF: 9 rows give 8 IMFs.
        f.imfs = result.rows - 1;
        // Cleared on each repeat, or three repeats would report triple the iterations.
        f.iterations = 0;
        for (int k = 0; k < result.rows; ++k) f.iterations += result.iterations[k];
        if (s < f.seconds) f.seconds = s;
        emd_result_free(&result);
        emd_workspace_free(ws);
    }
    return f;
}

}  // namespace

int main(int argc, char **argv) {
    const int threads = argc > 1 ? std::atoi(argv[1]) : 0;
    struct Criterion {
        const char *name;
        int ending, criterion;
    };
    // The default stays first, because the later rows divide by its figures.
    const Criterion criteria[] = {{"threshold (default)", EMD_STOPPING_TEST, EMD_THRESHOLD},
                                  {"cauchy, sd 0.2", EMD_STOPPING_TEST, EMD_CAUCHY},
                                  {"s_number, s 4", EMD_STOPPING_TEST, EMD_S_NUMBER},
                                  {"fixed, 10", EMD_FIXED_ITERATIONS, EMD_THRESHOLD}};
    std::printf("%8s  %-20s %5s %10s %9s %12s %10s %10s\n", "n", "criterion", "IMFs", "iterations", "seconds",
                "ns/sample/it", "it ratio", "time ratio");
    for (const std::size_t n : {std::size_t{100000}, std::size_t{1000000}}) {
        // Seeded with the size, so each criterion, and each launch, gets the same noise for a
        // given n.
        std::mt19937_64 generator(n);
        std::normal_distribution<double> normal;
        std::vector<double> x(n);
        for (double &v : x) v = normal(generator);
        const int repeats = n <= 100000 ? 3 : 1;
        Figures base;
        for (const Criterion &c : criteria) {
            emd_options o;
            emd_options_init(&o, c.ending);
            o.criterion = c.criterion;
            const Figures f = run(x, o, threads, repeats);
            // Both fields are tested because the fixed row carries EMD_THRESHOLD too.
            if (c.criterion == EMD_THRESHOLD && c.ending == EMD_STOPPING_TEST) base = f;
            // For example, 2 s over 1000000 samples and 200 iterations prints 10.00 ns.
            std::printf("%8zu  %-20s %5d %10lld %9.3f %12.2f %10.3f %10.3f\n", n, c.name, f.imfs, f.iterations,
                        f.seconds, 1e9 * f.seconds / (static_cast<double>(n) * static_cast<double>(f.iterations)),
                        static_cast<double>(f.iterations) / static_cast<double>(base.iterations),
                        f.seconds / base.seconds);
            std::fflush(stdout);
        }
    }
    return 0;
}
