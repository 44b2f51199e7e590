// Taking a finished IMF out of the running residue.
#ifndef EMD_DRIVER_RESIDUE_H
#define EMD_DRIVER_RESIDUE_H

#include <cstddef>

namespace emd::detail {

// residue[i] -= imf[i] for i < count, unless that would change no sample
// (each new value equal to the old one, or both NaN): then the residue is
// left exactly as it was and the result is false. An IMF that changes
// nothing would be found again and again, so the caller ends the
// decomposition instead of recording it. A complex signal passes its
// emd_complex arrays as 2n doubles.
bool subtract_imf(double *residue, const double *imf, std::size_t count) noexcept;

}  // namespace emd::detail

#endif  // EMD_DRIVER_RESIDUE_H
