// Records and signals shared by the complex-core tests.
#ifndef EMD_TESTS_CORE_COMPLEX_COMPLEX_RECORDS_H
#define EMD_TESTS_CORE_COMPLEX_COMPLEX_RECORDS_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "emd_c.h"

namespace emd_test {

// Records owned for one test, freed with the matching freer.
struct ComplexExtrema {
    extr_record r;
    // The record is held by value and its fields point at arrays that this struct alone releases.
    explicit ComplexExtrema(int size) : r(c_init_extr(size)) {}
    ~ComplexExtrema() { c_free_extr(r); }
    // A copy would carry the same array pointers, and both destructors would then free them.
    ComplexExtrema(const ComplexExtrema &) = delete;
    ComplexExtrema &operator=(const ComplexExtrema &) = delete;
};

struct RealExtrema {
    extr_record r;
    explicit RealExtrema(int size) : r(init_extr(size)) {}
    ~RealExtrema() { free_extr(r); }
    RealExtrema(const RealExtrema &) = delete;
    RealExtrema &operator=(const RealExtrema &) = delete;
};

struct ComplexWorkspace {
    local_mean_record w;
    explicit ComplexWorkspace(int size) : w(c_init_local_mean(size)) {}
    ~ComplexWorkspace() { c_free_local_mean(w); }
    ComplexWorkspace(const ComplexWorkspace &) = delete;
    ComplexWorkspace &operator=(const ComplexWorkspace &) = delete;
};

struct RealWorkspace {
    local_mean_record w;
    // The c2_ pair goes with RealExtrema and the c_ pair with ComplexExtrema; init and free must
    // share a prefix.
    explicit RealWorkspace(int size) : w(c2_init_local_mean(size)) {}
    ~RealWorkspace() { c2_free_local_mean(w); }
    RealWorkspace(const RealWorkspace &) = delete;
    RealWorkspace &operator=(const RealWorkspace &) = delete;
};

// The length comes from re alone and im is indexed unchecked, so im needs at least as many values.
inline std::vector<emd_complex> complex_signal(const std::vector<double> &re, const std::vector<double> &im) {
    std::vector<emd_complex> z(re.size());
    for (std::size_t i = 0; i < re.size(); ++i) z[i] = emd_complex{re[i], im[i]};
    return z;
}

// Each instant is computed from its index, so rounding does not add up along the grid: instants(3,
// 1.0, 0.5) gives 1, 1.5, 2.
inline std::vector<double> instants(int n, double start = 0.0, double step = 1.0) {
    std::vector<double> t(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) t[static_cast<std::size_t>(i)] = start + step * i;
    return t;
}

// Tells 0.0 from -0.0 and lets a NaN match its own pattern, which == on doubles does not.
inline std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// A small deterministic generator, so that failures reproduce.
struct Lcg {
    std::uint64_t state;
    explicit Lcg(std::uint64_t seed) : state(seed) {}
    std::uint64_t next() {
        // The unsigned product wraps modulo 2^64, which is well defined and the same on each
        // platform.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat after short periods, so only the top 31 are
        // returned.
        return state >> 33;
    }
    // The bound must be positive: zero divides by zero and a negative one converts to a huge
    // modulus.
    int below(int bound) { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }
    double uniform() { return static_cast<double>(next() % 1000000) / 1000000.0; }
};

}  // namespace emd_test

#endif  // EMD_TESTS_CORE_COMPLEX_COMPLEX_RECORDS_H
