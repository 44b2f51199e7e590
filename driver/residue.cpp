#include "driver/residue.h"

namespace emd::detail {

bool subtract_imf(double *residue, const double *imf, std::size_t count) noexcept {
    // Check first, write after: a residue that stays is bit for bit the one
    // it was (subtracting a zero can flip the sign of a zero sample).
    std::size_t i = 0;
    for (; i < count; ++i) {
        const double before = residue[i];
        const double after = before - imf[i];
        const bool same = after == before || (after != after && before != before);
        if (!same) break;
    }
    if (i == count) return false;
    for (std::size_t j = 0; j < count; ++j) residue[j] -= imf[j];
    return true;
}

}  // namespace emd::detail
