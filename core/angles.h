// Cosine and sine of the directions of the complex means, for
// decompositions that are the same bits on every platform.
//
// With glibc they are glibc's, which are what the results have always
// used. Other C libraries differ in the last place for some angles
// (MinGW-w64's come from the x87 fcos and fsin, whose 66-bit pi makes
// cos(pi / 2) wrong by 2e-21), so elsewhere the library computes them
// itself: double-double arithmetic, correctly rounded but for results
// within about 2^-100 of a rounding midpoint. glibc agrees with that for
// every direction angle k pi / N up to 25 directions (a test checks it), so
// decompositions with those are the same bits on Linux and Windows; on the
// other angles glibc misrounds about one value in 700.
#ifndef EMD_CORE_ANGLES_H
#define EMD_CORE_ANGLES_H

#include <cmath>

namespace emd::detail {

// The library's own cos and sin (|phi| <= 2^20; larger angles go to the
// C library's).
double rounded_cos(double phi) noexcept;
double rounded_sin(double phi) noexcept;

#if defined(__GLIBC__)
inline double portable_cos(double phi) noexcept { return std::cos(phi); }
inline double portable_sin(double phi) noexcept { return std::sin(phi); }
#else
inline double portable_cos(double phi) noexcept { return rounded_cos(phi); }
inline double portable_sin(double phi) noexcept { return rounded_sin(phi); }
#endif

}  // namespace emd::detail

#endif  // EMD_CORE_ANGLES_H
