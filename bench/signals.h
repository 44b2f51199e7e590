// The benchmarks' standard signal: two tones, a slow wave and a trend,
//   x[i] = sin(2 pi i / 50) + 0.5 sin(2 pi i / 7.3) + 0.25 sin(2 pi i / 400) + 1e-4 i,
// and the imaginary part of its complex twin.
#ifndef EMD_BENCH_SIGNALS_H
#define EMD_BENCH_SIGNALS_H

#include <cmath>
#include <cstddef>
#include <vector>

namespace emdbench {

inline std::vector<double> standard_signal(std::size_t n) {
    const double pi = 3.14159265358979323846;
    std::vector<double> x(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double i = static_cast<double>(k);
        x[k] = std::sin(2 * pi * i / 50) + 0.5 * std::sin(2 * pi * i / 7.3) + 0.25 * std::sin(2 * pi * i / 400) +
               1e-4 * i;
    }
    return x;
}

// The imaginary part of its complex twin: cosines in place of the sines.
inline std::vector<double> standard_twin(std::size_t n) {
    const double pi = 3.14159265358979323846;
    std::vector<double> y(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double i = static_cast<double>(k);
        y[k] = std::cos(2 * pi * i / 50) + 0.5 * std::cos(2 * pi * i / 7.3) + 0.25 * std::cos(2 * pi * i / 400);
    }
    return y;
}

}  // namespace emdbench

#endif  // EMD_BENCH_SIGNALS_H
