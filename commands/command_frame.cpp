/*
 * Carries the steps around a decomposition: checking the argument counts, telling the host where
 * the results are, and turning engine statuses into host messages. When a check here returns
 * false, the error has already been reported.
 */
#include "commands/command_frame.h"

#include <climits>
#include <cstring>

#include "emd.h"
#include "gateway/interrupt.h"

namespace emd::detail {

bool check_counts(char *fname, int (&bounds)[2], int rhs_min, int rhs_max, int lhs_max) noexcept {
    const auto length = static_cast<unsigned long>(std::strlen(fname));
    bounds[0] = rhs_min;
    bounds[1] = rhs_max;
    if (checkrhs_(fname, &bounds[0], &bounds[1], length) == 0) return false;
    // The pair is reused, so these bounds may go in only after checkrhs_ has read its own.
    bounds[0] = 1;
    bounds[1] = lhs_max;
    return checklhs_(fname, &bounds[0], &bounds[1], length) != 0;
}

void publish_results(int rhs, int lhs, int most) noexcept {
    // lhs 0 still publishes one result. With rhs 4 and lhs 2, the results are positions 5 and 6.
    const int count = lhs < 1 ? 1 : (lhs < most ? lhs : most);
    for (int k = 1; k <= count; ++k) intersci_.lhsvar[k - 1] = rhs + k;
    putlhsvar_();
}

bool fits_record_size(const char *fname, int n) noexcept {
    // Compared this way round because n + 4 itself could overflow.
    if (n <= INT_MAX - 4) return true;
    Scierror(999, "%s: X has too many samples for the decomposition.\n", fname);
    return false;
}

void report_out_of_memory(const char *fname) noexcept {
    Scierror(999, "%s: not enough memory for the decomposition.\n", fname);
}

bool engine_succeeded(const char *fname, int status) noexcept {
    if (status == EMD_OK) return true;
    if (status == EMD_ERR_NO_MEMORY)
        report_out_of_memory(fname);
    else if (status == EMD_STOPPED)
        report_interrupted(fname);
    else
        Scierror(999, "%s: %s.\n", fname, emd_strerror(status));
    return false;
}

}  // namespace emd::detail
