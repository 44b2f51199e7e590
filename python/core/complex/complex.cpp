// The complex sample and its small helpers.
#include <cmath>

#include "core/complex/complex_core.h"
#include "emd_core.h"

extern "C" {

EMD_API double emd_creal(emd_complex z) noexcept { return z.re; }

EMD_API double emd_cimag(emd_complex z) noexcept { return z.im; }

// The plain formula, with no rescaling: samples are far from the range
// where re * re overflows.
EMD_API double emd_cabs(emd_complex z) noexcept { return std::sqrt(z.re * z.re + z.im * z.im); }

// Re(e^(i phi) z): the coordinate of z along (cos phi, -sin phi).
EMD_API double crealeiphi(double phi, emd_complex z) noexcept {
    const double along_re = emd::detail::portable_cos(phi) * z.re;
    const double along_im = emd::detail::portable_sin(phi) * z.im;
    return along_re - along_im;
}

}  // extern "C"
