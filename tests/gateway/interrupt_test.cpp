// A host adapter's interrupt check ends a long command with its error, no
// result and nothing leaked (the sanitizer build checks the leaks); without
// a check, or with one that never fires, the command runs as always.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "emd_c.h"
#include "emd_host.hpp"
#include "signals.h"

namespace {

struct Countdown {
    int calls = 0;
    int fire_at = 0;  // 0: never
};

int check(void *user) {
    auto *c = static_cast<Countdown *>(user);
    ++c->calls;
    return c->fire_at != 0 && c->calls >= c->fire_at ? 1 : 0;
}

emdh::Outcome run(emdh::Host &host, const char *command) {
    const std::vector<double> x = emdtest::noise(3000, 5);
    host.clear().empty().real(x);
    if (std::string(command) == "eemdc") host.scalar(0.2).scalar(6);
    return host.run(command, 2);
}

TEST(Interrupt, StopsTheCommandWithItsErrorAndNoResult) {
    // On one thread an ensemble reports after every member, so the check
    // fires before the last one.
    setenv("EMD_THREADS", "1", 1);
    emdh::Host host(emd_c_);
    for (const char *command : {"emdc", "emdc_fix", "eemdc"}) {
        const emdh::Outcome plain = run(host, command);
        ASSERT_TRUE(plain.clean()) << command;

        Countdown never;
        emd_set_interrupt_check(check, &never);
        const emdh::Outcome watched = run(host, command);
        EXPECT_GT(never.calls, 0) << command;
        ASSERT_TRUE(watched.clean()) << command;
        EXPECT_EQ(watched.outputs[0].real, plain.outputs[0].real) << command;

        Countdown soon;
        soon.fire_at = 1;
        emd_set_interrupt_check(check, &soon);
        const emdh::Outcome stopped = run(host, command);
        emd_set_interrupt_check(nullptr, nullptr);
        EXPECT_EQ(stopped.error(), std::string(command) + ": interrupted.\n");
        EXPECT_TRUE(stopped.created.empty()) << command;
        EXPECT_EQ(stopped.putlhsvar_calls, 0) << command;
    }
}

}  // namespace
