// Multivariate EMD over channel counts, sizes and threads, through
// include/emd.h: one IMF of 10 siftings on tones mixed across the channels,
// the directions' default count (max(64, 2N)). Each case runs in a child
// process of its own, best of two runs, and reports ns per sample per
// channel per direction per sifting, the speed-up over one thread, and the
// child's peak memory in bytes per sample and channel (the input and the two
// rows, 24 bytes, included). With --noise the channels are white noise
// instead, whose extrema (a third of the samples) make the splines the work.
//
//   multivariate_bench [--noise] [N n] ...   (default: 3, 16, 64, 256
//                                   channels by 10^4 .. 10^6 samples, up to
//                                   1.6e7 values)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "emd.h"

namespace {

struct Timing {
    double seconds;
    long peak_kb;
};

// In a child: the best of two decompositions, written to the pipe.
Timing run_child(int N, int n, int threads, bool noise) {
    int fd[2];
    if (pipe(fd) != 0) std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<double> x(static_cast<size_t>(N) * n);
        std::mt19937_64 draw(1);
        std::normal_distribution<double> normal;
        for (int c = 0; c < N; ++c)
            for (int i = 0; i < n; ++i)
                x[static_cast<size_t>(c) * n + i] =
                    noise ? normal(draw)
                          : std::sin(0.15 * i + c) + (1 + c % 3) * std::sin(0.011 * i * (1 + 0.1 * c));
        emd_workspace *ws = nullptr;
        emd_multivariate_workspace_create(&ws, n, N, threads);
        emd_multivariate_options o;
        emd_multivariate_options_init(&o, EMD_FIXED_ITERATIONS);
        o.nb_imfs = 1;
        double best = 1e300;
        for (int run = 0; run < 2; ++run) {
            emd_result r{};
            const auto start = std::chrono::steady_clock::now();
            if (emd_decompose_multivariate(ws, nullptr, x.data(), &o, &r) != EMD_OK) std::_Exit(2);
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            best = s < best ? s : best;
            emd_result_free(&r);
        }
        emd_workspace_free(ws);
        if (write(fd[1], &best, sizeof best) != sizeof best) std::_Exit(3);
        std::_Exit(0);
    }
    close(fd[1]);
    double seconds = 0;
    if (read(fd[0], &seconds, sizeof seconds) != sizeof seconds) seconds = NAN;
    close(fd[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    return Timing{seconds, usage.ru_maxrss};
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::pair<int, int>> cases;
    int a = 1;
    const bool noise = argc > 1 && std::strcmp(argv[1], "--noise") == 0;
    if (noise) ++a;
    for (; a + 1 < argc; a += 2) cases.emplace_back(std::atoi(argv[a]), std::atoi(argv[a + 1]));
    if (cases.empty())
        for (int N : {3, 16, 64, 256})
            for (int n : {10000, 100000, 1000000})
                if (static_cast<double>(N) * n <= 1.6e7) cases.emplace_back(N, n);
    const int all = static_cast<int>(std::thread::hardware_concurrency());
    std::printf("%s\n", noise ? "white noise" : "tones");
    std::printf("%9s %9s %7s %14s %14s %9s %12s\n", "channels", "samples", "dirs", "ns/s/c/d/s 1t",
                "ns/s/c/d/s all", "speed-up", "bytes/s/c");
    for (auto [N, n] : cases) {
        const int dirs = N > 32 ? 2 * N : 64;
        const double work = static_cast<double>(n) * N * dirs * 10;
        // Interleaved: one thread, all threads, one thread again.
        const Timing a = run_child(N, n, 1, noise);
        const Timing b = run_child(N, n, all, noise);
        const Timing c = run_child(N, n, 1, noise);
        const double one = a.seconds < c.seconds ? a.seconds : c.seconds;
        std::printf("%9d %9d %7d %14.3f %14.3f %9.2f %12.1f\n", N, n, dirs, 1e9 * one / work, 1e9 * b.seconds / work,
                    one / b.seconds, 1024.0 * static_cast<double>(b.peak_kb) / (static_cast<double>(N) * n));
        std::fflush(stdout);
    }
}
