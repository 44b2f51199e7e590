// The standard normal quantile and the logarithm it needs, from additions,
// multiplications, divisions and square roots only: every platform's build
// of the library gives the same bits, whatever its mathematics library.
#ifndef EMD_ENSEMBLE_NORMAL_QUANTILE_H
#define EMD_ENSEMBLE_NORMAL_QUANTILE_H

namespace emd::detail {

// Natural logarithm of a positive, finite, normal double (the caller's
// values are probabilities of at least 2^-53), within a few units in the
// last place of the true value.
double portable_log(double x) noexcept;

// z with P(Z <= z) = p for a standard normal Z, for 0 < p < 1: Wichura's
// algorithm AS 241 (PPND16), relative error about 1e-16.
double normal_quantile(double p) noexcept;

}  // namespace emd::detail

#endif  // EMD_ENSEMBLE_NORMAL_QUANTILE_H
