/*
 * Fills a destination array block by block on the pool; each block requests its own pages just
 * before writing them, so no two threads write the same element.
 */
#include "parallel/array_passes.h"

#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace emd::detail {

void map_for_writing(double *to, std::size_t count) noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr std::uintptr_t kPage = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(to);
    // Start rounds up and end down, to whole pages only: 2048 doubles at address 4104 give 8192 to
    // 20480, three pages.
    const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (start + count * sizeof(double)) & ~(kPage - 1);
    // Inside a single page end can fall below first, and the unsigned length would wrap.
    if (end > first) madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)to;
    (void)count;
#endif
}

void copy_doubles(double *to, const double *from, std::size_t count, int threads) noexcept {
    if (count == 0) return;
    auto copy = [=](std::size_t, std::size_t begin, std::size_t end) {
        map_for_writing(to + begin, end - begin);
        // memcpy needs the two arrays not to overlap.
        std::memcpy(to + begin, from + begin, (end - begin) * sizeof(double));
    };
    blocks_in_chunks(count, threads, copy, [](std::size_t) {});
}

void interleave_doubles(double *to, const double *re, const double *im, std::size_t count, int threads) noexcept {
    if (count == 0) return;
    auto interleave = [=](std::size_t, std::size_t begin, std::size_t end) {
        // Offsets double with the pairs: block 1, from i = 65536, starts at to[131072].
        map_for_writing(to + 2 * begin, 2 * (end - begin));
        for (std::size_t i = begin; i < end; ++i) {
            to[2 * i] = re[i];
            to[2 * i + 1] = im[i];
        }
    };
    blocks_in_chunks(count, threads, interleave, [](std::size_t) {});
}

}  // namespace emd::detail
