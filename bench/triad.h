// The yardstick of the benchmarks: one STREAM-style triad a[i] = b[i] + s*c[i]
// over n doubles, best of several runs. A sifting iteration timed in triads
// of the same size, measured in the same run, survives a noisy machine where
// an absolute time does not.
#ifndef EMD_BENCH_TRIAD_H
#define EMD_BENCH_TRIAD_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <vector>

namespace emdbench {

// Seconds of the fastest of `runs` triads over n doubles. The arrays are
// released before it returns, so they do not add to a later peak of memory.
inline double best_triad_seconds(std::size_t n, int runs = 7) {
    std::vector<double> a(n, 0.0), b(n, 1.0), c(n, 2.0);
    const double s = 3.0;
    double best = 0.0;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        double *pa = a.data();
        const double *pb = b.data();
        const double *pc = c.data();
        for (std::size_t i = 0; i < n; ++i) pa[i] = pb[i] + s * pc[i];
        benchmark::ClobberMemory();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(a.data());
        if (r == 0 || took.count() < best) best = took.count();
    }
    return best;
}

}  // namespace emdbench

#endif  // EMD_BENCH_TRIAD_H
