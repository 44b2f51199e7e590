// Building argument lists for the simulated host in one expression:
//   push({E(), R({1, 2, 3}), S(0.1)});
#ifndef EMD_TESTS_SUPPORT_HOST_ARGS_H
#define EMD_TESTS_SUPPORT_HOST_ARGS_H

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "emd_host.h"

namespace emdtest {

struct Arg {
    enum Kind { real, complex, text } kind = real;
    int rows = 0;
    int cols = 0;
    std::vector<double> re;
    std::vector<double> im;
    std::string str = "text";  // text only
};

// A real row, a real rows x cols matrix (column order), the empty matrix, a scalar.
inline Arg R(std::vector<double> v) { return {Arg::real, 1, static_cast<int>(v.size()), std::move(v), {}}; }
inline Arg M(int rows, int cols, std::vector<double> v = {}) {
    if (v.empty()) v.assign(static_cast<std::size_t>(rows > 0 && cols > 0 ? rows * cols : 0), 1.0);
    return {Arg::real, rows, cols, std::move(v), {}};
}
inline Arg E() { return {Arg::real, 0, 0, {}, {}}; }
inline Arg S(double v) { return R({v}); }
// A complex row, a complex rows x cols matrix, a string (not a matrix of doubles).
inline Arg C(std::vector<double> re, std::vector<double> im) {
    return {Arg::complex, 1, static_cast<int>(re.size()), std::move(re), std::move(im)};
}
inline Arg CM(int rows, int cols) {
    const auto count = static_cast<std::size_t>(rows * cols);
    return {Arg::complex, rows, cols, std::vector<double>(count, 1.0), std::vector<double>(count, 2.0)};
}
inline Arg Str(std::string s = "text") { return {Arg::text, 1, 1, {}, {}, std::move(s)}; }

inline void push(const std::vector<Arg> &args) {
    for (const Arg &a : args) {
        if (a.kind == Arg::real)
            emdh_push_double(a.rows, a.cols, a.re.data());
        else if (a.kind == Arg::complex)
            emdh_push_complex(a.rows, a.cols, a.re.data(), a.im.data());
        else
            emdh_push_string(a.str.c_str());
    }
}

// start, start + 1, ... as a vector.
inline std::vector<double> ramp(int n, double start = 1.0) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(start + i);
    return v;
}

// A complex row of n samples that turns and wobbles.
inline Arg Z(int n) {
    std::vector<double> re, im;
    for (int i = 0; i < n; ++i) {
        re.push_back(std::cos(0.7 * i) + 0.3 * std::cos(2.1 * i));
        im.push_back(std::sin(0.7 * i) - 0.3 * std::sin(2.1 * i));
    }
    return C(re, im);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace emdtest

#endif  // EMD_TESTS_SUPPORT_HOST_ARGS_H
