// mask_sift_bench [THREADS]: masked sifting beside ordinary sifting of the
// same signal (bursts of a fast tone over a slow one and a little noise) at
// 10^5 and 10^6 samples, 4 IMFs, with the fixed ending (10 siftings) and the
// stopping test: seconds per IMF (best of a few runs), triads per sample
// per sifting, and the time per IMF and per sifting as ratios of the
// ordinary decomposition's measured in the same run. A masked IMF sifts P
// signals (P = phases), so its ratio per IMF is about P; per sifting it is
// the cost of making the masks and averaging. A plain program.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "emd.h"
#include "triad.h"

namespace {

struct Figures {
    int imfs = 0;
    long long iterations = 0;
    double seconds = 1e300;
};

// masks null: ordinary sifting.
Figures run(const std::vector<double> &x, const emd_options &o, const emd_mask_options *masks, int threads,
            int repeats) {
    Figures f;
    for (int r = 0; r < repeats; ++r) {
        emd_workspace *ws = nullptr;
        emd_result result{};
        const auto start = std::chrono::steady_clock::now();
        int status = emd_workspace_create(&ws, x.size(), EMD_REAL, 0, threads);
        if (status == EMD_OK)
            status = masks != nullptr ? emd_mask_sift(ws, nullptr, x.data(), &o, masks, &result)
                                      : emd_decompose(ws, nullptr, x.data(), &o, &result);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != EMD_OK) {
            std::fprintf(stderr, "decomposition failed: %s\n", emd_strerror(status));
            std::exit(1);
        }
        f.imfs = result.rows - 1;
        f.iterations = 0;
        for (int k = 0; k < result.rows; ++k) f.iterations += result.iterations[k];
        if (s < f.seconds) f.seconds = s;
        emd_result_free(&result);
        emd_workspace_free(ws);
    }
    return f;
}

// Four seconds of signal however many samples: 60 Hz bursts, a 5 Hz tone.
std::vector<double> bursts(std::size_t n) {
    const double pi = 3.14159265358979323846, fs = static_cast<double>(n) / 4.0;
    std::mt19937_64 generator(n);
    std::normal_distribution<double> normal(0.0, 0.01);
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / fs;
        const bool on = (t > 0.6 && t < 1.3) || (t > 2.2 && t < 3.0);
        x[i] = (on ? 0.8 * std::sin(2 * pi * 60 * t) : 0.0) + std::sin(2 * pi * 5 * t + 0.3) + normal(generator);
    }
    return x;
}

}  // namespace

int main(int argc, char **argv) {
    const int threads = argc > 1 ? std::atoi(argv[1]) : 0;
    std::printf("%8s  %-14s %-8s %5s %10s %10s %12s %10s %10s\n", "n", "ending", "sifting", "IMFs", "iterations",
                "s/IMF", "triads/it", "IMF ratio", "it ratio");
    for (const std::size_t n : {std::size_t{100000}, std::size_t{1000000}}) {
        const std::vector<double> x = bursts(n);
        const double triad = emdbench::best_triad_seconds(n);
        const int repeats = n <= 100000 ? 5 : 2;
        const double fs = static_cast<double>(n) / 4.0;
        const double mask_hz[] = {20.0, 2.5, 1.2, 0.6};
        for (const int ending : {EMD_FIXED_ITERATIONS, EMD_STOPPING_TEST}) {
            emd_options o;
            emd_options_init(&o, ending);
            o.nb_imfs = 4;
            const Figures plain = run(x, o, nullptr, threads, repeats);
            const double plain_per_imf = plain.seconds / plain.imfs;
            const double plain_per_it = plain.seconds / static_cast<double>(plain.iterations);
            auto line = [&](const char *what, const Figures &f) {
                const double per_it = f.seconds / static_cast<double>(f.iterations);
                std::printf("%8zu  %-14s %-8s %5d %10lld %10.4f %12.2f %10.2f %10.2f\n", n,
                            ending == EMD_FIXED_ITERATIONS ? "fixed, 10" : "stopping test", what, f.imfs,
                            f.iterations, f.seconds / f.imfs, per_it / triad, f.seconds / f.imfs / plain_per_imf,
                            per_it / plain_per_it);
                std::fflush(stdout);
            };
            line("ordinary", plain);
            for (const int phases : {2, 4}) {
                emd_mask_options m;
                emd_mask_options_init(&m);
                m.masks = mask_hz;
                m.mask_count = 4;
                m.fs = fs;
                m.phases = phases;
                line(phases == 2 ? "masked 2" : "masked 4", run(x, o, &m, threads, repeats));
            }
        }
    }
    return 0;
}
