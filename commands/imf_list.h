// Checked forms of the IMF list operations, for the drivers.
#ifndef EMD_COMMANDS_IMF_LIST_H
#define EMD_COMMANDS_IMF_LIST_H

#include <cstddef>

#include "emd_c.h"

namespace emd::detail {

// Append a copy of `doubles` values as a new last node (copied on up to
// `threads` threads); false, with the list unchanged, when the node or its
// copy cannot be had.
bool append_node(imf_list &list, const double *values, std::size_t doubles, int iterations,
                 int threads = 1) noexcept;

// Doubles per node: length samples of per_sample doubles (1 real, 2 complex).
std::size_t node_doubles(const imf_list &list, std::size_t per_sample) noexcept;

inline bool add_real_imf(imf_list &list, const double *values, int iterations) noexcept {
    return append_node(list, values, node_doubles(list, 1), iterations);
}

inline bool add_complex_imf(imf_list &list, const emd_complex *values, int iterations) noexcept {
    return append_node(list, reinterpret_cast<const double *>(values), node_doubles(list, 2), iterations);
}

}  // namespace emd::detail

#endif  // EMD_COMMANDS_IMF_LIST_H
