#include "core/alloc.h"

#include <atomic>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace emd::detail {

#ifdef EMD_FAULT_INJECTION
namespace {
// Atomic, so that workers may allocate while a test scripts a failure; the
// count is then of the whole process, in the order the allocations happen.
std::atomic<long> g_fail_at{0};
std::atomic<long> g_made{0};

bool injected_failure() noexcept { return g_made.fetch_add(1) + 1 == g_fail_at.load(); }
}  // namespace

void fail_allocation(long nth) noexcept {
    g_made.store(0);
    g_fail_at.store(nth);
}

long allocations_made() noexcept { return g_made.load(); }
#endif

namespace {

// Arrays of this size and more are passed over again and again by every
// sifting iteration: on Linux they start on a huge-page boundary and ask
// the kernel for huge pages, which spares most of the page faults and TLB
// misses of a pass.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

void *allocate_large(std::size_t bytes) noexcept {
#if defined(__linux__)
    void *block = nullptr;
    if (posix_memalign(&block, kHugePage, bytes) != 0) return nullptr;
    madvise(block, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);
    return block;
#else
    return std::malloc(bytes);
#endif
}

}  // namespace

void *allocate_bytes(std::size_t count, std::size_t size) noexcept {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    std::size_t bytes = count * size;
#ifdef EMD_FAULT_INJECTION
    if (injected_failure()) return nullptr;
#endif
    if (bytes >= kHugePage) return allocate_large(bytes);
    return std::malloc(bytes != 0 ? bytes : 1);
}

void *allocate_zeroed_bytes(std::size_t count, std::size_t size) noexcept {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
#ifdef EMD_FAULT_INJECTION
    if (injected_failure()) return nullptr;
#endif
    if (count == 0 || size == 0) return std::calloc(1, 1);
    return std::calloc(count, size);
}

void *reallocate_bytes(void *block, std::size_t count, std::size_t size) noexcept {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    const std::size_t bytes = count * size;
#ifdef EMD_FAULT_INJECTION
    if (injected_failure()) return nullptr;
#endif
    return std::realloc(block, bytes != 0 ? bytes : 1);
}

namespace {

#if defined(__linux__)
// Applies advice to the whole pages inside [block, block + bytes).
void advise_inner_pages(void *block, std::size_t bytes, int advice) noexcept {
    constexpr std::uintptr_t kPage = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kPage - 1);
    if (block != nullptr && end > first) madvise(reinterpret_cast<void *>(first), end - first, advice);
}
#endif

}  // namespace

void drop_pages(void *block, std::size_t bytes) noexcept {
#if defined(__linux__)
    advise_inner_pages(block, bytes, MADV_DONTNEED);
#else
    (void)block;
    (void)bytes;
#endif
}

void lend_pages(void *block, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_FREE)
    advise_inner_pages(block, bytes, MADV_FREE);
#else
    (void)block;
    (void)bytes;
#endif
}

void give_back_freed_memory() noexcept {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace emd::detail
