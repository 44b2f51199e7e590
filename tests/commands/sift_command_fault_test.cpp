// Every allocation of emd_sift can fail, and so can the host's string
// operation: the command then says so once, creates nothing, leaks
// nothing, and the next run gives the same rows.
#include <gtest/gtest.h>

#include <string>

#include "emd_c.h"
#include "emd_host.hpp"
#include "failing_allocations.h"
#include "host_args.h"
#include "signals.h"

using namespace emdtest;

namespace {

void push_call() {
    push({E(), R(standard_signal(200)), Str("spline"), Str("pchip"), Str("criterion"), Str("cauchy")});
}

}  // namespace

TEST(EmdSiftFault, EachAllocationFailureIsReportedAndLeaksNothing) {
    emdh::Host host(emd_c_);
    push_call();
    const emdh::Outcome clean = host.run("emd_sift", 2);
    ASSERT_TRUE(clean.clean()) << clean.error();
    each_allocation_failing_after(
        [&] {
            emdh_reset();
            push_call();
        },
        [&] { return host.run("emd_sift", 2); },
        [&](const emdh::Outcome &out, long nth) {
            ASSERT_EQ(out.errors.size(), 1u) << nth;
            // The results' writer is emdc's, and says what emdc says.
            EXPECT_NE(out.errors[0].text.find("memory"), std::string::npos)
                << out.errors[0].text;
            EXPECT_TRUE(out.created.empty()) << nth;
            EXPECT_EQ(out.putlhsvar_calls, 0) << nth;
        },
        [&](const emdh::Outcome &out) {
            ASSERT_TRUE(out.clean()) << out.error();
            EXPECT_EQ(out.outputs[0].real, clean.outputs[0].real);
        });
}

TEST(EmdSiftFault, AFailingStringReadIsTheHostsErrorAndStopsTheCommand) {
    for (int nth : {1, 2, 3}) {  // the three calls of the protocol for the first name
        emdh::Host host(emd_c_);
        push_call();
        emdh_fail_operation("getMatrixOfString", nth, 4);
        const emdh::Outcome out = host.run("emd_sift", 2);
        EXPECT_TRUE(out.errors.empty()) << nth << ": " << out.error();
        ASSERT_FALSE(out.print_errors.empty()) << nth;
        EXPECT_EQ(out.print_errors[0], 4) << nth;
        EXPECT_TRUE(out.created.empty()) << nth;
        EXPECT_EQ(out.putlhsvar_calls, 0) << nth;
    }
}
