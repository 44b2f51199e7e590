// Every allocation of hhtc and hhspectrumc can fail: the command then says
// so once, creates and publishes nothing, leaks nothing, and the next run
// works again.
#include <gtest/gtest.h>

#include <string>

#include "emd_c.h"
#include "emd_host.hpp"
#include "failing_allocations.h"
#include "host_args.h"

using namespace emdtest;

// Takes both commands with real and with complex rows. For each, each_allocation_failing_after
// gets four callbacks: push the arguments, run the command, check a run that failed, check a run
// that succeeded.
TEST(HhtFault, EachAllocationFailureIsReportedAndLeaksNothing) {
    emdh::Host host(emd_c_);
    const struct {
        const char *command;
        int lhs;
        bool complex_rows;
    } runs[] = {{"hhtc", 2, false}, {"hhtc", 1, true}, {"hhspectrumc", 3, false}, {"hhspectrumc", 2, true}};
    for (const auto &run : runs) {
        SCOPED_TRACE(std::string(run.command) + (run.complex_rows ? " complex" : " real"));
        const std::string name(run.command);
        each_allocation_failing_after(
            [&] {
                emdh_reset();
                // T and the rows of IMF both have 40 samples, so the arguments are valid and a
                // failed allocation is the one thing left to report.
                push({R(ramp(40, 0)), run.complex_rows ? CM(3, 40) : M(3, 40)});
            },
            [&] { return host.run(run.command, run.lhs); },
            [&](const emdh::Outcome &out, long nth) {
                // Asserted, not just expected, because errors[0] is read next and must exist.
                ASSERT_EQ(out.errors.size(), 1u) << nth;
                const std::string &text = out.errors[0].text;
                // Which text comes depends on where allocation nth falls, so either is accepted.
                EXPECT_TRUE(text == name + ": not enough memory for a copy of the arguments.\n" ||
                            text == name + ": not enough memory for the spectrum.\n")
                    << text;
                EXPECT_TRUE(out.created.empty()) << nth;
                EXPECT_EQ(out.putlhsvar_calls, 0) << nth;
            },
            [&](const emdh::Outcome &out) {
                EXPECT_TRUE(out.clean()) << out.error();
                EXPECT_EQ(static_cast<int>(out.outputs.size()), run.lhs);
            });
    }
}
