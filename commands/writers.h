// Turning a finished IMF list into the command's host results.
#ifndef EMD_COMMANDS_WRITERS_H
#define EMD_COMMANDS_WRITERS_H

#include "emd.h"
#include "emd_c.h"

namespace emd::detail {

// Create result 1 (one row per node, column-major) at host position rhs + 1
// and, when lhs > 1, the row of iteration counts (residue excluded) at
// rhs + 2. False, after reporting through Scierror and creating nothing, when
// the matrix would have more elements than the host can describe or a buffer
// could not be had. The rows are written on at most `threads` threads of the
// pool, the same bytes for any number. With release_rows, each row's values are released once
// copied (the nodes stay, with null values, for free_imf_list), so that the
// rows are not held three times at once: list, result, the host's copy.
bool write_real_results(imf_list &list, void *context, int rhs, int lhs, bool release_rows, int threads) noexcept;
bool write_complex_results(imf_list &list, void *context, int rhs, int lhs, bool release_rows,
                           int threads) noexcept;

// The same from an engine's rows (emd_result, row-major, real or complex),
// written on the calling thread; the result keeps its rows.
bool write_engine_results(const emd_result &r, void *context, int rhs, int lhs) noexcept;

}  // namespace emd::detail

#endif  // EMD_COMMANDS_WRITERS_H
