// Test signals from a generator of our own: the same numbers from every
// standard library (std::normal_distribution differs between them).
#ifndef EMD_TESTS_SUPPORT_SIGNALS_H
#define EMD_TESTS_SUPPORT_SIGNALS_H

#include <cmath>
#include <cstdint>
#include <vector>

namespace emdtest {

// splitmix64: a small generator with a fixed, documented sequence.
class Numbers {
public:
    explicit Numbers(std::uint64_t seed) noexcept : state_(seed) {}
    std::uint64_t next() noexcept {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1), 53 bits.
    double uniform() noexcept { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Uniform in [-1, 1).
    double symmetric() noexcept { return 2.0 * uniform() - 1.0; }
    // An approximately Gaussian value of unit variance: the sum of twelve
    // uniforms less six (no library function, so the same everywhere).
    double gaussian() noexcept {
        double s = 0.0;
        for (int k = 0; k < 12; ++k) s += uniform();
        return s - 6.0;
    }
    int below(int bound) noexcept { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }

private:
    std::uint64_t state_;
};

// The standard signal of the benchmarks: two tones, a slow wave and a trend.
inline std::vector<double> standard_signal(int n) {
    std::vector<double> x(static_cast<std::size_t>(n));
    const double pi = 3.141592653589793;
    for (int i = 0; i < n; ++i)
        x[i] = std::sin(2 * pi * i / 50.0) + 0.5 * std::sin(2 * pi * i / 7.3) + 0.25 * std::sin(2 * pi * i / 400.0) +
               1e-4 * i;
    return x;
}

inline std::vector<double> noise(int n, std::uint64_t seed) {
    Numbers g(seed);
    std::vector<double> x(static_cast<std::size_t>(n));
    for (double &v : x) v = g.gaussian();
    return x;
}

// Instants 0, 1, ... each moved by up to a quarter step: strictly increasing, uneven.
inline std::vector<double> uneven_instants(int n, std::uint64_t seed) {
    Numbers g(seed);
    std::vector<double> t(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) t[i] = i + 0.25 * g.symmetric();
    return t;
}

}  // namespace emdtest

#endif  // EMD_TESTS_SUPPORT_SIGNALS_H
