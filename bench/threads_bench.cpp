// Decompositions over thread counts, through include/emd.h: emdc_fix's
// (10 iterations, 8 IMFs) on the standard signal, cemdc2_fix's and
// cemdc_fix's (NB_IMFS 6, NBPHASES 4) on its complex twin, for
// n = 10^4 .. 10^7 (or the sizes given) and 1, 2, 4, 8 and all threads.
// Each case runs in a child process of its own, best of a few runs, and
// reports ns per sample per sifting, the same time in triads over n
// doubles (timed single-threaded in that child), the speed-up over one
// thread, and the child's peak memory in bytes per sample.
//
//   threads_bench [--command NAME] [--threads N] [n ...]
// (--command and --threads, each repeatable, keep just those cases)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "emd.h"
#include "triad.h"

namespace {

struct Command {
    const char *name;
    int kind;
};

struct Figures {
    double ns_per_sample = 0, triads = 0, bytes_per_sample = 0;
    long siftings = 0;
};

double standard(std::size_t i, bool cosine) {
    const double k = 2 * M_PI * static_cast<double>(i);
    if (cosine) return std::cos(k / 50) + 0.5 * std::cos(k / 7.3) + 0.25 * std::cos(k / 400);
    return std::sin(k / 50) + 0.5 * std::sin(k / 7.3) + 0.25 * std::sin(k / 400) + 1e-4 * static_cast<double>(i);
}

// In the child: the case itself; its figures go through the pipe.
Figures run_case(const Command &c, std::size_t n, int threads) {
    const bool complex = c.kind != EMD_REAL;
    std::vector<double> x(complex ? 2 * n : n);
    for (std::size_t i = 0; i < n; ++i) {
        if (complex) {
            x[2 * i] = standard(i, false);
            x[2 * i + 1] = standard(i, true);
        } else {
            x[i] = standard(i, false);
        }
    }
    emd_workspace *ws = nullptr;
    emd_workspace_create(&ws, n, c.kind, 4, threads);
    emd_options o;
    emd_options_init(&o, EMD_FIXED_ITERATIONS);
    o.iterations = 10;
    o.nb_imfs = complex ? 6 : 8;
    // Small cases repeat more, so that their best run is not a noisy one.
    const int runs = n >= 10000000 ? 2 : n >= 1000000 ? 3 : n >= 100000 ? 10 : 40;
    double best = 0;
    long siftings = 0;
    for (int r = 0; r < runs; ++r) {
        emd_result result{};
        const auto start = std::chrono::steady_clock::now();
        if (complex)
            emd_decompose_complex(ws, nullptr, x.data(), &o, &result);
        else
            emd_decompose(ws, nullptr, x.data(), &o, &result);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        siftings = 0;
        for (int k = 0; k < result.rows; ++k) siftings += result.iterations[k];
        emd_result_free(&result);
        if (r == 0 || took.count() < best) best = took.count();
    }
    emd_workspace_free(ws);
    Figures f;
    f.siftings = siftings;
    const double per_sifting = best / static_cast<double>(siftings > 0 ? siftings : 1);
    f.ns_per_sample = per_sifting / static_cast<double>(n) * 1e9;
    f.triads = per_sifting / emdbench::best_triad_seconds(n);
    return f;
}

Figures in_child(const Command &c, std::size_t n, int threads) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Figures f = run_case(c, n, threads);
        if (write(fds[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    Figures f;
    const bool got = read(fds[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (!got) return {};
    f.bytes_per_sample = static_cast<double>(usage.ru_maxrss) * 1024.0 / static_cast<double>(n);
    return f;
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::size_t> sizes;
    std::vector<std::string> only;
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--command") == 0 && i + 1 < argc)
            only.emplace_back(argv[++i]);
        else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) >= 1)
            counts.push_back(std::atoi(argv[++i]));
        else if (std::strtoull(argv[i], nullptr, 10) >= 2)
            sizes.push_back(std::strtoull(argv[i], nullptr, 10));
        else {
            std::fprintf(stderr, "usage: threads_bench [--command NAME] [--threads N] [n ...]  (n >= 2, N >= 1)\n");
            return 2;
        }
    }
    if (sizes.empty()) sizes = {10000, 100000, 1000000, 10000000};
    const int all = static_cast<int>(std::thread::hardware_concurrency());
    if (counts.empty()) {
        counts = {1, 2, 4, 8};
        if (all > 8) counts.push_back(all);
    }
    const Command commands[] = {{"emdc_fix", EMD_REAL}, {"cemdc2_fix", EMD_COMPLEX_PROJECTIONS},
                                {"cemdc_fix", EMD_COMPLEX_CURVES}};
    std::printf("%-11s %9s %7s %12s %10s %9s %12s\n", "command", "n", "threads", "ns/sample", "triads", "speed-up",
                "bytes/sample");
    for (const Command &c : commands) {
        if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end()) continue;
        for (const std::size_t n : sizes) {
            double one = 0;
            for (const int threads : counts) {
                const Figures f = in_child(c, n, threads);
                if (threads == 1) one = f.ns_per_sample;
                std::printf("%-11s %9zu %7d %12.3f %10.3f %9.2f %12.1f\n", c.name, n, threads, f.ns_per_sample,
                            f.triads, f.ns_per_sample > 0 ? one / f.ns_per_sample : 0.0, f.bytes_per_sample);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
