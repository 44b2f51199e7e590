// Every allocation of the complex commands can fail: the command then says
// so, publishes nothing, leaks nothing and leaves the host's X alone.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "emd_c.h"
#include "emd_host.hpp"
#include "failing_allocations.h"
#include "host_args.h"

using namespace emdtest;

TEST(CemdcFault, EachAllocationFailureEndsTheCommandCleanly) {
    emdh::Host host(emd_c_);
    const Arg x = Z(64);
    for (const char *command : {"cemdc", "cemdc_fix", "cemdc2", "cemdc2_fix"}) {
        SCOPED_TRACE(command);
        const std::set<std::string> expected{"Not enough memory for a copy of the arguments.\n",
                                             std::string(command) + ": not enough memory for the decomposition.\n",
                                             "Not enough memory for the results.\n"};
        const long clean_run = each_allocation_failing_after(
            [&] {
                host.clear();
                push({E(), x, E(), S(3)});
            },
            [&] { return host.run(command, 2); },
            [&](const emdh::Outcome &out, long nth) {
                const emdh::Matrix after = host.argument(2);
                EXPECT_EQ(after.real, x.re);
                EXPECT_EQ(after.imag, x.im);
                ASSERT_EQ(out.errors.size(), 1u) << "allocation " << nth;
                EXPECT_EQ(out.errors[0].code, 999);
                EXPECT_TRUE(expected.count(out.errors[0].text)) << out.errors[0].text;
                EXPECT_EQ(out.putlhsvar_calls, 0) << "allocation " << nth;
                EXPECT_TRUE(out.outputs.empty());
            },
            [&](const emdh::Outcome &out) {
                const emdh::Matrix after = host.argument(2);
                EXPECT_EQ(after.real, x.re);
                EXPECT_EQ(after.imag, x.im);
                EXPECT_TRUE(out.clean()) << out.error();
                EXPECT_EQ(out.outputs.size(), 2u);
            });
        // The reader's copies, the working arrays, both records, the IMFs
        // and the results: well past a handful.
        EXPECT_GT(clean_run, 15);
    }
}
