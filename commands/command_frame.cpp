#include "commands/command_frame.h"

#include <climits>
#include <cstring>

namespace emd::detail {

bool check_counts(char *fname, int (&bounds)[2], int rhs_min, int rhs_max) noexcept {
    const auto length = static_cast<unsigned long>(std::strlen(fname));
    bounds[0] = rhs_min;
    bounds[1] = rhs_max;
    if (checkrhs_(fname, &bounds[0], &bounds[1], length) == 0) return false;
    bounds[0] = 1;
    bounds[1] = 2;
    return checklhs_(fname, &bounds[0], &bounds[1], length) != 0;
}

void publish_results(int rhs, int lhs) noexcept {
    intersci_.lhsvar[0] = rhs + 1;
    if (lhs > 1) intersci_.lhsvar[1] = rhs + 2;
    putlhsvar_();
}

bool fits_record_size(const char *fname, int n) noexcept {
    if (n <= INT_MAX - 4) return true;
    Scierror(999, "%s: X has too many samples for the decomposition.\n", fname);
    return false;
}

void report_out_of_memory(const char *fname) noexcept {
    Scierror(999, "%s: not enough memory for the decomposition.\n", fname);
}

}  // namespace emd::detail
