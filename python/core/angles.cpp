// cos and sin in double-double arithmetic (see angles.h). The build keeps
// every operation as written (no contraction into fused multiply-adds),
// which the error-free transformations below rely on.
#include "core/angles.h"

#include <cmath>

namespace emd::detail {

namespace {

// hi + lo with |lo| at most half an ulp of hi.
struct Double2 {
    double hi, lo;
};

// a + b exactly, as a rounded sum and its error.
Double2 two_sum(double a, double b) noexcept {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

Double2 quick_two_sum(double a, double b) noexcept {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a * b exactly (Dekker's product: each factor split into two halves of
// 26 bits, so the partial products are exact).
Double2 two_product(double a, double b) noexcept {
    const double split = 134217729.0;  // 2^27 + 1
    const double ca = split * a, cb = split * b;
    const double a_hi = ca - (ca - a), a_lo = a - a_hi;
    const double b_hi = cb - (cb - b), b_lo = b - b_hi;
    const double p = a * b;
    return {p, ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo};
}

Double2 add(Double2 a, Double2 b) noexcept {
    Double2 s = two_sum(a.hi, b.hi);
    const Double2 t = two_sum(a.lo, b.lo);
    s.lo += t.hi;
    s = quick_two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return quick_two_sum(s.hi, s.lo);
}

Double2 multiply(Double2 a, Double2 b) noexcept {
    Double2 p = two_product(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quick_two_sum(p.hi, p.lo);
}

Double2 divide(Double2 a, double b) noexcept {
    const double q1 = a.hi / b;
    Double2 p = two_product(q1, b);
    Double2 r = two_sum(a.hi, -p.hi);
    r.lo = r.lo - p.lo + a.lo;
    const double q2 = (r.hi + r.lo) / b;
    return quick_two_sum(q1, q2);
}

// pi / 2 as the sum of three doubles (about 160 bits).
constexpr double kHalfPi1 = 1.5707963267948966;
constexpr double kHalfPi2 = 6.123233995736766e-17;
constexpr double kHalfPi3 = -1.4973849048591698e-33;

// r = phi - j pi / 2, |r| <= pi / 4, and j mod 4.
Double2 reduce(double phi, int &quadrant) noexcept {
    const double j = std::nearbyint(phi / kHalfPi1);
    const Double2 p1 = two_product(j, kHalfPi1);
    const Double2 p2 = two_product(j, kHalfPi2);
    Double2 r = two_sum(phi, -p1.hi);
    r = add(r, Double2{-p1.lo, 0.0});
    r = add(r, Double2{-p2.hi, -p2.lo});
    r = add(r, Double2{-j * kHalfPi3, 0.0});
    const long long q = static_cast<long long>(j) % 4;
    quadrant = static_cast<int>(q < 0 ? q + 4 : q);
    return r;
}

// The Taylor series to the term where it no longer changes a double-double
// (|r| <= pi / 4: r^29 / 29! < 2^-130), nested from the last term out:
// sin r = r (1 - r^2/(2*3) (1 - r^2/(4*5) (1 - ...))),
// cos r = 1 - r^2/(1*2) (1 - r^2/(3*4) (1 - ...)).
constexpr int kTerms = 14;

Double2 series(Double2 r2, bool cosine) noexcept {
    Double2 t{1.0, 0.0};
    for (int k = kTerms; k >= 1; --k) {
        const double a = 2.0 * k - (cosine ? 1.0 : 0.0);
        const Double2 step = divide(multiply(r2, t), a * (a + 1.0));
        t = add(Double2{1.0, 0.0}, Double2{-step.hi, -step.lo});
    }
    return t;
}

Double2 sin_reduced(Double2 r) noexcept { return multiply(r, series(multiply(r, r), false)); }
Double2 cos_reduced(Double2 r) noexcept { return series(multiply(r, r), true); }

double rounded(Double2 v) noexcept { return v.hi + v.lo; }

}  // namespace

double rounded_cos(double phi) noexcept {
    if (!(std::fabs(phi) <= 0x1p20)) return std::cos(phi);
    int quadrant = 0;
    const Double2 r = reduce(phi, quadrant);
    switch (quadrant) {
    case 0: return rounded(cos_reduced(r));
    case 1: return -rounded(sin_reduced(r));
    case 2: return -rounded(cos_reduced(r));
    default: return rounded(sin_reduced(r));
    }
}

double rounded_sin(double phi) noexcept {
    if (!(std::fabs(phi) <= 0x1p20)) return std::sin(phi);
    if (phi == 0.0) return phi;  // keeps the sign of a zero
    int quadrant = 0;
    const Double2 r = reduce(phi, quadrant);
    switch (quadrant) {
    case 0: return rounded(sin_reduced(r));
    case 1: return rounded(cos_reduced(r));
    case 2: return -rounded(sin_reduced(r));
    default: return -rounded(cos_reduced(r));
    }
}

}  // namespace emd::detail
