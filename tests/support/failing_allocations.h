// Fault injection for the tests that link the static library: run a piece
// of work once with each of its allocations failing in turn, then once with
// none failing.
#ifndef EMD_TESTS_SUPPORT_FAILING_ALLOCATIONS_H
#define EMD_TESTS_SUPPORT_FAILING_ALLOCATIONS_H

#include <gtest/gtest.h>

#include <climits>

#include "core/alloc.h"

namespace emdtest {

// For nth = 1, 2, ...: before() (whose allocations do not fail), then run()
// with the nth allocation failing. While run() reached its nth allocation,
// failed(outcome, nth) checks what it gave; the first run that made fewer
// allocations is clean and goes to clean(outcome). Stops at a fatal
// failure, and with a failure after `most` runs. Returns the nth of the
// clean run: one more than the allocations a clean run makes.
template <class Before, class Run, class Failed, class Clean>
long each_allocation_failing_after(Before before, Run run, Failed failed, Clean clean, long most = LONG_MAX) {
    for (long nth = 1; nth <= most; ++nth) {
        before();
        emd::detail::fail_allocation(nth);
        const auto outcome = run();
        const long made = emd::detail::allocations_made();
        emd::detail::fail_allocation(0);
        if (nth > made) {
            clean(outcome);
            return nth;
        }
        failed(outcome, nth);
        if (::testing::Test::HasFatalFailure()) return nth;
    }
    ADD_FAILURE() << "still an allocation failing after " << most << " runs";
    return most;
}

// The same with nothing to do before each run.
template <class Run, class Failed, class Clean>
long each_allocation_failing(Run run, Failed failed, Clean clean, long most = LONG_MAX) {
    return each_allocation_failing_after([] {}, run, failed, clean, most);
}

}  // namespace emdtest

#endif  // EMD_TESTS_SUPPORT_FAILING_ALLOCATIONS_H
