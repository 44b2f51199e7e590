// The frame every interface function runs in, with a stand-in reader and
// decomposition: what is published, when, and that the reader's copies are
// always released (the sanitizer build reports a leak otherwise).
#include <gtest/gtest.h>

#include <cstdlib>

#include "commands/command_frame.h"
#include "emd_host.hpp"

namespace {

// The pointers are plain and the struct has no destructor, so destroying a FakeInput frees
// nothing. Both stay null unless the reader succeeds.
struct FakeInput {
    double *t = nullptr;
    double *x = nullptr;
};

// Counted by the decomposition below. It is global, so it has to be set to 0 before a run whose
// count is checked.
int g_decompositions = 0;

// Runs the frame as command `rhs_max`-bounded "probe" with the host's counts.
void run_frame(int rhs, int lhs, int reader_code, bool decomposition_writes) {
    static char name[] = "probe";
    static int bounds[2];
    com_.rhs = rhs;
    com_.lhs = lhs;
    // Entries from an earlier run are cleared, so a 0 found afterwards shows that the frame left
    // that entry alone.
    for (int &e : intersci_.lhsvar) e = 0;
    emd::detail::run_command(
        name, bounds, 4,
        [reader_code](void *, int, SciErr *err) {
            FakeInput in;
            // The code is stored on every call, 0 included. With any other code nothing is
            // allocated, so a failed read has no copies to release.
            err->iErr = reader_code;
            if (reader_code == 0) {
                in.t = static_cast<double *>(std::malloc(8 * sizeof(double)));
                in.x = static_cast<double *>(std::malloc(8 * sizeof(double)));
            }
            return in;
        },
        [decomposition_writes](FakeInput &, int rhs_, int lhs_) {
            // Counted before the early return, so a decomposition that makes no result still shows
            // that it ran.
            ++g_decompositions;
            if (!decomposition_writes) return false;
            double one = 1;
            // Results go right after the arguments: with two arguments the first is created at
            // position 3 and the second at 4.
            createMatrixOfDouble(pvApiCtx, rhs_ + 1, 1, 1, &one);
            if (lhs_ > 1) createMatrixOfDouble(pvApiCtx, rhs_ + 2, 1, 1, &one);
            return true;
        });
}

class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        emdh_reset();
        g_decompositions = 0;
        const double v[2] = {1, 2};
        emdh_push_double(1, 2, v);
        emdh_push_double(1, 2, v);
    }
    void TearDown() override { emdh_reset(); }
};

TEST_F(Frame, OneResultSetsOnlyTheFirstTableEntry) {
    run_frame(2, 1, 0, true);
    EXPECT_EQ(intersci_.lhsvar[0], 3);
    EXPECT_EQ(intersci_.lhsvar[1], 0);
    EXPECT_EQ(emdh_putlhsvar_calls(), 1);
    EXPECT_EQ(emdh_output_count(), 1);
}

TEST_F(Frame, TwoResultsAreAtTheTwoPositionsAfterTheArguments) {
    run_frame(2, 2, 0, true);
    EXPECT_EQ(intersci_.lhsvar[0], 3);
    EXPECT_EQ(intersci_.lhsvar[1], 4);
    EXPECT_EQ(emdh_output_count(), 2);
}

TEST_F(Frame, AFailedReadIsHandedToPrintErrorAndStopsTheCommand) {
    // The decomposition would write a result if it were called, so only the failed read can keep
    // the counters at 0.
    run_frame(2, 1, 999, true);
    EXPECT_EQ(g_decompositions, 0);
    EXPECT_EQ(emdh_print_error_count(), 1);
    EXPECT_EQ(emdh_print_error_code(0), 999);
    EXPECT_EQ(emdh_putlhsvar_calls(), 0);
}

TEST_F(Frame, NothingIsPublishedWhenTheDecompositionMadeNoResult) {
    run_frame(2, 2, 0, false);
    EXPECT_EQ(g_decompositions, 1);
    EXPECT_EQ(emdh_putlhsvar_calls(), 0);
}

TEST_F(Frame, TheCopiesAreReleasedWhenTheHostRefusesTheResults) {
    // The refused call is still counted, but it yields no output. No assertion here looks at the
    // copies: only a leak report shows that they were kept.
    emdh_fail_check("putlhsvar");
    run_frame(2, 1, 0, true);
    EXPECT_EQ(emdh_putlhsvar_calls(), 1);
    EXPECT_EQ(emdh_output_count(), 0);
}

TEST_F(Frame, CountsOutsideTheBoundsEndTheCommandBeforeTheReader) {
    // One count is wrong in each case: too few arguments, more than the 4 allowed, no result, and
    // more than two results.
    struct Case { int rhs, lhs; } cases[] = {{1, 1}, {5, 1}, {2, 0}, {2, 3}};
    for (auto c : cases) {
        g_decompositions = 0;
        // The host is not reset between the cases, so its error count grows and each case is
        // compared with the value just before it.
        const int before = emdh_count_error_count();
        run_frame(c.rhs, c.lhs, 0, true);
        EXPECT_EQ(g_decompositions, 0) << c.rhs << " " << c.lhs;
        EXPECT_EQ(emdh_count_error_count(), before + 1) << c.rhs << " " << c.lhs;
        EXPECT_EQ(emdh_print_error_count(), 0);
    }
}

}  // namespace
