// Letting Ctrl-C stop a long call that runs without the interpreter's lock.
#ifndef EMD_PYTHON_INTERRUPT_H
#define EMD_PYTHON_INTERRUPT_H

#include <chrono>

namespace emd::python {

// A progress callback of the engine that, at most every `period` of wall
// time, takes the interpreter's lock and runs the pending signal handlers.
// A handler that raises (KeyboardInterrupt) stops the engine and leaves its
// exception set for the calling thread; raised() says so.
class InterruptCheck {
public:
    explicit InterruptCheck(std::chrono::steady_clock::duration period = std::chrono::milliseconds(50)) noexcept
        : period_(period), next_(std::chrono::steady_clock::now() + period) {}

    // The engine's emd_progress_fn; user is an InterruptCheck.
    static int progress(void *user, int imf, int iterations) noexcept;
    // The ensembles' emd_ensemble_progress_fn; user is an InterruptCheck.
    static int ensemble_progress(void *user, long long done, long long total) noexcept;

    bool raised() const noexcept { return raised_; }

private:
    int check() noexcept;

    std::chrono::steady_clock::duration period_;
    std::chrono::steady_clock::time_point next_;
    bool raised_ = false;
};

}  // namespace emd::python

#endif  // EMD_PYTHON_INTERRUPT_H
