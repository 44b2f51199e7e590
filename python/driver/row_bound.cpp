/*
 * Caps the IMF count by signal length, or by a smaller positive request.
 */
#include "driver/row_bound.h"

namespace emd::detail {

// For n = 1000 the loop stops at 10, giving 28.
int most_imfs(std::size_t n) noexcept {
    int log2_ceiling = 0;
    while (log2_ceiling < 64 && (std::size_t{1} << log2_ceiling) < n) ++log2_ceiling;
    return 2 * log2_ceiling + 8;
}

int imf_limit(std::size_t n, int nb_imfs) noexcept {
    const int most = most_imfs(n);
    return nb_imfs > 0 && nb_imfs < most ? nb_imfs : most;
}

}  // namespace emd::detail
