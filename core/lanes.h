// Two doubles side by side for the hot loops of the spline and the complex core.
#ifndef EMD_CORE_LANES_H
#define EMD_CORE_LANES_H

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace emd::detail {

// Two doubles handled side by side, each lane with exactly the operations
// of the scalar code (SSE2 on x86-64, plain pairs elsewhere).
#if defined(__SSE2__)
struct Lanes {
    __m128d v;
};
inline Lanes lanes(double lo, double hi) noexcept { return Lanes{_mm_set_pd(hi, lo)}; }
inline Lanes splat(double x) noexcept { return Lanes{_mm_set1_pd(x)}; }
inline Lanes load_lanes(const double *p) noexcept { return Lanes{_mm_loadu_pd(p)}; }
inline void store_lanes(double *p, Lanes a) noexcept { _mm_storeu_pd(p, a.v); }
inline Lanes operator+(Lanes a, Lanes b) noexcept { return Lanes{_mm_add_pd(a.v, b.v)}; }
inline Lanes operator-(Lanes a, Lanes b) noexcept { return Lanes{_mm_sub_pd(a.v, b.v)}; }
inline Lanes operator*(Lanes a, Lanes b) noexcept { return Lanes{_mm_mul_pd(a.v, b.v)}; }
inline Lanes operator/(Lanes a, Lanes b) noexcept { return Lanes{_mm_div_pd(a.v, b.v)}; }
inline Lanes sqrt_lanes(Lanes a) noexcept { return Lanes{_mm_sqrt_pd(a.v)}; }
inline Lanes low_pair(Lanes a, Lanes b) noexcept { return Lanes{_mm_unpacklo_pd(a.v, b.v)}; }
inline Lanes high_pair(Lanes a, Lanes b) noexcept { return Lanes{_mm_unpackhi_pd(a.v, b.v)}; }
inline double low(Lanes a) noexcept { return _mm_cvtsd_f64(a.v); }
// Bit l set when lane l of a is greater than (at most, equal to) that of
// b: ordered tests, false on NaN, as the scalar comparisons.
inline int greater_mask(Lanes a, Lanes b) noexcept { return _mm_movemask_pd(_mm_cmpgt_pd(a.v, b.v)); }
inline int at_most_mask(Lanes a, Lanes b) noexcept { return _mm_movemask_pd(_mm_cmple_pd(a.v, b.v)); }
inline int equal_mask(Lanes a, Lanes b) noexcept { return _mm_movemask_pd(_mm_cmpeq_pd(a.v, b.v)); }
inline double high(Lanes a) noexcept { return _mm_cvtsd_f64(_mm_unpackhi_pd(a.v, a.v)); }
// The square root of a value known not to need errno (the library call's
// only difference from the instruction).
inline double root(double x) noexcept { return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_set_sd(x), _mm_set_sd(x))); }
#else
struct Lanes {
    double lo, hi;
};
inline Lanes lanes(double lo, double hi) noexcept { return Lanes{lo, hi}; }
inline Lanes splat(double x) noexcept { return Lanes{x, x}; }
inline Lanes load_lanes(const double *p) noexcept { return Lanes{p[0], p[1]}; }
inline void store_lanes(double *p, Lanes a) noexcept {
    p[0] = a.lo;
    p[1] = a.hi;
}
inline Lanes operator+(Lanes a, Lanes b) noexcept { return Lanes{a.lo + b.lo, a.hi + b.hi}; }
inline Lanes operator-(Lanes a, Lanes b) noexcept { return Lanes{a.lo - b.lo, a.hi - b.hi}; }
inline Lanes operator*(Lanes a, Lanes b) noexcept { return Lanes{a.lo * b.lo, a.hi * b.hi}; }
inline Lanes operator/(Lanes a, Lanes b) noexcept { return Lanes{a.lo / b.lo, a.hi / b.hi}; }
inline Lanes sqrt_lanes(Lanes a) noexcept { return Lanes{std::sqrt(a.lo), std::sqrt(a.hi)}; }
inline Lanes low_pair(Lanes a, Lanes b) noexcept { return Lanes{a.lo, b.lo}; }
inline Lanes high_pair(Lanes a, Lanes b) noexcept { return Lanes{a.hi, b.hi}; }
inline double low(Lanes a) noexcept { return a.lo; }
inline int greater_mask(Lanes a, Lanes b) noexcept { return (a.lo > b.lo ? 1 : 0) | (a.hi > b.hi ? 2 : 0); }
inline int at_most_mask(Lanes a, Lanes b) noexcept { return (a.lo <= b.lo ? 1 : 0) | (a.hi <= b.hi ? 2 : 0); }
inline int equal_mask(Lanes a, Lanes b) noexcept { return (a.lo == b.lo ? 1 : 0) | (a.hi == b.hi ? 2 : 0); }
inline double high(Lanes a) noexcept { return a.hi; }
inline double root(double x) noexcept { return std::sqrt(x); }
#endif

}  // namespace emd::detail

#endif  // EMD_CORE_LANES_H
