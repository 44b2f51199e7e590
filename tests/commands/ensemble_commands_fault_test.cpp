// Every allocation of eemdc and ceemdanc can fail, in the reader, in the
// calling thread or in a worker: the command then reports it once, creates
// no result and leaks nothing; a later run works again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "emd_c.h"
#include "emd_host.hpp"
#include "failing_allocations.h"
#include "host_args.h"

using namespace emdtest;

TEST(EnsembleCommandsFault, EachAllocationFailureIsReportedAndLeaksNothing) {
    std::vector<double> x;
    for (int i = 0; i < 160; ++i) x.push_back(std::sin(2.3 * i) + std::sin(0.9 * i) + 0.7 * std::sin(0.21 * i));
    struct Case { const char *threads; const char *command; Arg signal; };
    std::vector<Case> cases;
    for (const char *threads : {"1", "3"})
        for (const char *command : {"eemdc", "ceemdanc"})
            for (const Arg &signal : {R(x), Z(160)}) cases.push_back({threads, command, signal});
    for (const Case &c : cases) {
        setenv("EMD_THREADS", c.threads, 1);
        emdh::Host host(emd_c_);
        push({E(), c.signal, E(), S(6), E(), S(3)});
        const emdh::Outcome clean = host.run(c.command, 2);
        ASSERT_TRUE(clean.clean()) << clean.error();
        ASSERT_EQ(clean.outputs.size(), 2u);
        each_allocation_failing(
            [&] { return host.run(c.command, 2); },
            [&](const emdh::Outcome &out, long nth) {
                ASSERT_EQ(out.errors.size(), 1u) << c.command << " " << nth << ", threads " << c.threads;
                EXPECT_EQ(out.errors[0].code, 999);
                EXPECT_NE(out.errors[0].text.find("memory"), std::string::npos) << out.errors[0].text;
                EXPECT_TRUE(out.created.empty()) << c.command << " " << nth;
                EXPECT_TRUE(out.outputs.empty()) << c.command << " " << nth;
            },
            [&](const emdh::Outcome &out) {
                EXPECT_TRUE(out.clean());
                EXPECT_EQ(out.outputs[0].real, clean.outputs[0].real);
            });
    }
    unsetenv("EMD_THREADS");
}
