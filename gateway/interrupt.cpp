/*
 * Polls an optional callback for a stop request and turns the answer into the engine's return
 * value, 1 to stop or 0 to go on. With no callback installed the answer is 0.
 */
#include "gateway/interrupt.h"

#include <atomic>

#include "emd_c.h"
#include "gateway/host.h"

namespace emd::detail {
namespace {

std::atomic<emd_interrupt_check> g_check{nullptr};
std::atomic<void *> g_user{nullptr};

}  // namespace

bool host_interrupted() noexcept {
    const emd_interrupt_check check = g_check.load();
    return check != nullptr && check(g_user.load()) != 0;
}

void report_interrupted(const char *fname) noexcept { Scierror(999, "%s: interrupted.\n", fname); }

int stop_at_host_interrupt(void *, int, int) noexcept { return host_interrupted() ? 1 : 0; }

int stop_ensemble_at_host_interrupt(void *, long long, long long) noexcept { return host_interrupted() ? 1 : 0; }

}  // namespace emd::detail

extern "C" EMD_API void emd_set_interrupt_check(emd_interrupt_check check, void *user) noexcept {
    // Stored before the check, so a thread that sees the new check does not call it with the
    // earlier user pointer.
    emd::detail::g_user.store(user);
    emd::detail::g_check.store(check);
}
