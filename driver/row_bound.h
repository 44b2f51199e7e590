// The most IMFs a decomposition gives, whatever it is asked.
#ifndef EMD_DRIVER_ROW_BOUND_H
#define EMD_DRIVER_ROW_BOUND_H

#include <cstddef>

namespace emd::detail {

// Each IMF of an ordinary signal takes about half of the residue's extrema
// with it, so n samples give about log2(n) IMFs; twice that and eight more
// is never reached by a decomposition that converges, and ends one that
// does not (a residue that keeps its extrema while it cycles through the
// same few values).
int most_imfs(std::size_t n) noexcept;

// The IMFs a decomposition may find with NB_IMFS (0 = no limit).
int imf_limit(std::size_t n, int nb_imfs) noexcept;

}  // namespace emd::detail

#endif  // EMD_DRIVER_ROW_BOUND_H
