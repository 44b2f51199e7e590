// Every allocation of emdc and emdc_fix can fail: the command then reports
// it once, creates no result and leaks nothing; a later run works again.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "emd_c.h"
#include "emd_host.hpp"
#include "failing_allocations.h"
#include "host_args.h"

using namespace emdtest;

TEST(EmdcFault, EachAllocationFailureIsReportedAndLeaksNothing) {
    std::vector<double> x;
    // The mix has to give at least two IMFs and a residue, so that allocations made after the
    // first IMF are reached too. The check for three rows below guards this.
    for (int i = 0; i < 160; ++i) x.push_back(std::sin(2.3 * i) + std::sin(0.9 * i) + 0.7 * std::sin(0.21 * i));
    for (const char *command : {"emdc", "emdc_fix"}) {
        emdh::Host host(emd_c_);
        push({E(), R(x)});
        // The undisturbed run comes first: its IMF matrix is what the run after the failures must
        // reproduce exactly.
        const emdh::Outcome clean = host.run(command, 2);
        ASSERT_TRUE(clean.clean());
        ASSERT_EQ(clean.outputs.size(), 2u);
        ASSERT_GE(clean.outputs[0].rows, 3);
        // The arguments are pushed once and all runs share this host, so a failed run that damaged
        // the host's state or the arguments would show in the later ones.
        each_allocation_failing(
            [&] { return host.run(command, 2); },
            [&](const emdh::Outcome &out, long nth) {
                ASSERT_EQ(out.errors.size(), 1u) << command << " " << nth;
                EXPECT_EQ(out.errors[0].code, 999);
                EXPECT_NE(out.errors[0].text.find("memory"), std::string::npos) << out.errors[0].text;
                EXPECT_TRUE(out.created.empty()) << command << " " << nth;
                EXPECT_TRUE(out.outputs.empty()) << command << " " << nth;
            },
            [&](const emdh::Outcome &out) {
                EXPECT_TRUE(out.clean());
                EXPECT_EQ(out.outputs[0].real, clean.outputs[0].real);
            });
    }
}
