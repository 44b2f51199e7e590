#include "parallel/array_passes.h"

#include <cstring>

namespace emd::detail {

void copy_doubles(double *to, const double *from, std::size_t count, int threads) noexcept {
    if (count == 0) return;
    auto copy = [=](std::size_t, std::size_t begin, std::size_t end) {
        std::memcpy(to + begin, from + begin, (end - begin) * sizeof(double));
    };
    blocks_in_chunks(count, threads, copy, [](std::size_t) {});
}

}  // namespace emd::detail
