// imf_significance(IMF [, ALPHA]): which IMFs lie above the spread of white
// noise, [significant, energy, period, bound] = imf_significance(imf), each
// a row with one value per IMF (the residue left out); ALPHA 0.05 by default.
#include <cstddef>

#include "commands/command_frame.h"
#include "commands/hht_commands.h"
#include "commands/hht_readers.h"
#include "commands/hht_results.h"
#include "core/alloc.h"
#include "emd.h"

namespace emd::detail {
namespace {

// Every allocation and the engine call come before the first create_result, so a false return
// leaves no result behind.
bool significance_results(const char *fname, const SignificanceInput &in, int rhs, int lhs) noexcept {
    const std::size_t imfs = static_cast<std::size_t>(in.imfs);
    HeapArray<emd_significance> tests(imfs);
    // All four columns are allocated and filled whatever lhs is; only the creation loop depends on
    // how many results were asked for.
    HeapArray<double> columns[4] = {HeapArray<double>(imfs), HeapArray<double>(imfs), HeapArray<double>(imfs),
                                    HeapArray<double>(imfs)};
    if (!tests || !columns[0] || !columns[1] || !columns[2] || !columns[3]) {
        report_spectrum_failure(fname, EMD_ERR_NO_MEMORY);
        return false;
    }
    const int status = emd_imf_significance(in.values.get(), static_cast<std::size_t>(in.n), in.imfs, in.alpha,
                                            tests.get());
    if (status != EMD_OK) {
        report_spectrum_failure(fname, status);
        return false;
    }
    for (std::size_t k = 0; k < imfs; ++k) {
        // The flag becomes exactly 1.0 or 0.0, since results are created as matrices of doubles.
        columns[0][k] = tests[k].significant != 0 ? 1.0 : 0.0;
        columns[1][k] = tests[k].energy;
        columns[2][k] = tests[k].period;
        columns[3][k] = tests[k].bound;
    }
    // Results take the positions after the arguments: with rhs 2 and lhs 3 they are 3, 4 and 5.
    // Indexing columns needs lhs to be 4 at most, the limit given to check_counts.
    for (int r = 0; r < lhs; ++r) create_result(pvApiCtx, rhs + 1 + r, 1, imfs, columns[r]);
    return true;
}

}  // namespace
}  // namespace emd::detail

extern "C" int int_imf_significance(char *fname) noexcept {
    static int bounds[2];
    if (!emd::detail::check_counts(fname, bounds, 1, 2, 4)) return 0;
    const int rhs = com_.rhs, lhs = com_.lhs;
    SciErr err{};
    emd::detail::SignificanceInput in;
    emd::detail::read_significance_input(pvApiCtx, fname, rhs, &err, in);
    if (err.iErr != 0) {
        printError(&err, 0);
        return 0;
    }
    // Results are published only when significance_results has created them all; after a failure,
    // already reported there, the command just returns 0.
    if (emd::detail::significance_results(fname, in, rhs, lhs)) emd::detail::publish_results(rhs, lhs, 4);
    return 0;
}
