#include "core/alloc.h"

#include <atomic>
#include <cstdint>

namespace emd::detail {

#ifdef EMD_FAULT_INJECTION
namespace {
// Atomic: the ensembles' workers allocate from several threads at once.
std::atomic<long> g_fail_at{0};
std::atomic<long> g_made{0};
}  // namespace

void fail_allocation(long nth) noexcept {
    g_fail_at.store(nth);
    g_made.store(0);
}

long allocations_made() noexcept { return g_made.load(); }
#endif

void *allocate_bytes(std::size_t count, std::size_t size) noexcept {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    std::size_t bytes = count * size;
#ifdef EMD_FAULT_INJECTION
    if (g_made.fetch_add(1) + 1 == g_fail_at.load()) return nullptr;
#endif
    return std::malloc(bytes != 0 ? bytes : 1);
}

void *allocate_zeroed_bytes(std::size_t count, std::size_t size) noexcept {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
#ifdef EMD_FAULT_INJECTION
    if (g_made.fetch_add(1) + 1 == g_fail_at.load()) return nullptr;
#endif
    if (count == 0 || size == 0) return std::calloc(1, 1);
    return std::calloc(count, size);
}

}  // namespace emd::detail
