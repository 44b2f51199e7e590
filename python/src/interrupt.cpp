#include "interrupt.h"

#include <Python.h>

namespace emd::python {

int InterruptCheck::progress(void *user, int, int) noexcept {
    auto *self = static_cast<InterruptCheck *>(user);
    // The clock is read from user space (vDSO): cheap beside one sifting
    // iteration, so every call may look at it.
    const auto now = std::chrono::steady_clock::now();
    if (now < self->next_) return 0;
    self->next_ = now + self->period_;
    const PyGILState_STATE state = PyGILState_Ensure();
    // Signal handlers run in the main thread only; elsewhere this returns 0.
    const int failed = PyErr_CheckSignals();
    PyGILState_Release(state);
    if (failed == 0) return 0;
    self->raised_ = true;
    return 1;
}

}  // namespace emd::python
