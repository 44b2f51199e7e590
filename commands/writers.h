// Turning a finished IMF list into the command's host results.
#ifndef EMD_COMMANDS_WRITERS_H
#define EMD_COMMANDS_WRITERS_H

#include "emd_c.h"

namespace emd::detail {

// Create result 1 (one row per node, column-major) at host position rhs + 1
// and, when lhs > 1, the row of iteration counts (residue excluded) at
// rhs + 2. False, after reporting through Scierror and creating nothing, when
// the matrix would have more elements than the host can describe or a buffer
// could not be had.
bool write_real_results(const imf_list &list, void *context, int rhs, int lhs) noexcept;
bool write_complex_results(const imf_list &list, void *context, int rhs, int lhs) noexcept;

}  // namespace emd::detail

#endif  // EMD_COMMANDS_WRITERS_H
