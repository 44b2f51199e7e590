/*
 * Carries the engine's row-major arrays over to the host's column-major matrices and words the
 * failures. A command checks the size first, then makes its column copies, and creates results
 * only once those copies exist.
 */
#include "commands/hht_results.h"

#include <climits>

#include "emd.h"
#include "gateway/host.h"

namespace emd::detail {

bool fits_host_matrix(const char *fname, std::size_t rows, std::size_t cols) noexcept {
    // Dividing avoids a product that could overflow, and the test for zero columns protects the
    // division. With 65536 columns, at most 32767 rows pass.
    if (cols == 0 || rows <= static_cast<std::size_t>(INT_MAX) / cols) return true;
    Scierror(999, "%s: the results would be larger than the host can hold.\n", fname);
    return false;
}

bool by_columns(const char *fname, std::size_t rows, std::size_t cols, const double *values,
                HeapArray<double> &out) noexcept {
    out = HeapArray<double>(rows * cols);
    if (!out) {
        report_spectrum_failure(fname, EMD_ERR_NO_MEMORY);
        return false;
    }
    // In a 2 x 3 array, row 1 and column 2 move from 1 * 3 + 2 = 5 to 1 + 2 * 2 = 5, while row 1
    // and column 0 move from 3 to 1.
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t j = 0; j < cols; ++j) out[r + j * rows] = values[r * cols + j];
    return true;
}

void create_result(void *context, int position, std::size_t rows, std::size_t cols,
                   const HeapArray<double> &values) noexcept {
    // A 0 x 5 result is created as 0 x 0.
    if (rows == 0 || cols == 0) rows = cols = 0;
    createMatrixOfDouble(context, position, static_cast<int>(rows), static_cast<int>(cols), values.get());
}

void report_spectrum_failure(const char *fname, int status) noexcept {
    if (status == EMD_ERR_NO_MEMORY)
        Scierror(999, "%s: not enough memory for the spectrum.\n", fname);
    else  // defensive: the readers let through only what the engine takes
        Scierror(999, "%s: the spectrum could not be computed (%s).\n", fname,
                 status == EMD_ERR_INSTANTS ? "instants" : "arguments");
}

}  // namespace emd::detail
