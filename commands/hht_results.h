// Results of the spectral commands: row-major engine arrays handed to the
// host column by column.
#ifndef EMD_COMMANDS_HHT_RESULTS_H
#define EMD_COMMANDS_HHT_RESULTS_H

#include <cstddef>

#include "core/alloc.h"

namespace emd::detail {

// False, after saying so ("fname: ..."), when rows x cols elements are more
// than the host's matrix dimensions can describe.
bool fits_host_matrix(const char *fname, std::size_t rows, std::size_t cols) noexcept;

// The rows x cols row-major values column by column, as the host takes
// them, in `out`; false after reporting when the copy cannot be had.
bool by_columns(const char *fname, std::size_t rows, std::size_t cols, const double *values,
                HeapArray<double> &out) noexcept;

// Creates the rows x cols matrix at host position from column-major values
// (no element gives the empty matrix).
void create_result(void *context, int position, std::size_t rows, std::size_t cols,
                   const HeapArray<double> &values) noexcept;

// The engine's status of a failed computation, reported in the command's words.
void report_spectrum_failure(const char *fname, int status) noexcept;

}  // namespace emd::detail

#endif  // EMD_COMMANDS_HHT_RESULTS_H
