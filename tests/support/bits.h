// Comparing results bit for bit: the same doubles, byte for byte (so that
// -0.0 differs from 0.0 and a NaN equals only the same NaN).
#ifndef EMD_TESTS_SUPPORT_BITS_H
#define EMD_TESTS_SUPPORT_BITS_H

#include <cstring>
#include <vector>

namespace emdtest {

inline bool same_bits(const double *a, const double *b, std::size_t count) {
    return count == 0 || std::memcmp(a, b, count * sizeof(double)) == 0;
}

inline bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
    return a.size() == b.size() && same_bits(a.data(), b.data(), a.size());
}

}  // namespace emdtest

#endif  // EMD_TESTS_SUPPORT_BITS_H
