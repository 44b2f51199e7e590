#include "interrupt.h"

#include <Python.h>

namespace emd::python {

int InterruptCheck::progress(void *user, int, int) noexcept { return static_cast<InterruptCheck *>(user)->check(); }

int InterruptCheck::ensemble_progress(void *user, long long, long long) noexcept {
    return static_cast<InterruptCheck *>(user)->check();
}

int InterruptCheck::check() noexcept {
    // The clock is read from user space (vDSO): cheap beside one sifting
    // iteration, so every call may look at it.
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return 0;
    next_ = now + period_;
    const PyGILState_STATE state = PyGILState_Ensure();
    // Signal handlers run in the main thread only; elsewhere this returns 0.
    const int failed = PyErr_CheckSignals();
    PyGILState_Release(state);
    if (failed == 0) return 0;
    raised_ = true;
    return 1;
}

}  // namespace emd::python
