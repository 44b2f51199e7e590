// Arguments that once slipped through the readers, run as whole commands
// through the simulated host: each gets its message and no result, and the
// host's arguments are left as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "emd_c.h"
#include "emd_host.hpp"
#include "host_args.h"

using namespace emdtest;

namespace {

// One faulty call: the arguments in the host's order, X always second, and the exact text of the
// error expected.
struct Case {
    const char *command;
    std::vector<Arg> args;
    const char *message;
};
void PrintTo(const Case &c, std::ostream *os) { *os << c.command << " -> " << c.message; }

class ArgumentFaults : public ::testing::TestWithParam<Case> {};

TEST_P(ArgumentFaults, AreRejectedWithTheirMessage) {
    const Case &c = GetParam();
    emdh::Host host(emd_c_);
    push(c.args);
    // A copy taken before the command runs, so that a command working in place on the host's X
    // would show up in the comparison at the end.
    const emdh::Matrix x_before = host.argument(2);
    auto out = host.run(c.command, 2);
    ASSERT_EQ(out.errors.size(), 1u);
    // The whole text is compared, final newline included. The messages differ in this: a bad value
    // gives "NB_IMFS must be a positive integer", a complex one the same words followed by a full
    // stop and a newline.
    EXPECT_EQ(out.errors[0], (emdh::Message{999, c.message}));
    EXPECT_EQ(out.print_errors, std::vector<int>{999});
    EXPECT_TRUE(out.created.empty());
    EXPECT_EQ(out.putlhsvar_calls, 0);
    const emdh::Matrix x_after = host.argument(2);
    EXPECT_EQ(x_after.real, x_before.real);
    EXPECT_EQ(x_after.imag, x_before.imag);
}

// 1, 4, 9 and so on: an imaginary part that is nowhere zero and differs from the ramp used as the
// real part.
std::vector<double> squares(int n) {
    std::vector<double> v;
    for (int i = 1; i <= n; ++i) v.push_back(double(i) * i);
    return v;
}

// Values that an int cannot hold, or that are no number at all, so a check made after conversion
// would see something else: 3e9 is above 2147483647 and 1e19 is above even the signed 64-bit
// range. A STOP of one element is a threshold, hence the message for 3e9. The fixed complex
// commands put a number before their text: -2.5 is shown cut to -2, while NaN and 1e300 are shown
// as 0.
INSTANTIATE_TEST_SUITE_P(
    WholeNumbersDecidedOnTheDouble, ArgumentFaults,
    ::testing::Values(
        Case{"emdc", {E(), R(ramp(10)), S(0.05), S(kNaN)}, "NB_IMFS must be a positive integer"},
        Case{"emdc", {E(), R(ramp(10)), S(0.05), S(-kInf)}, "NB_IMFS must be a positive integer"},
        Case{"emdc", {E(), R(ramp(10)), S(0.05), S(1e19)}, "NB_IMFS must be a positive integer"},
        Case{"emdc", {E(), R(ramp(10)), S(3e9)}, "threshold should be lower than 1"},
        Case{"emdc", {E(), R(ramp(10)), S(kInf)}, "threshold should be lower than 1"},
        Case{"emdc_fix", {E(), R(ramp(10)), S(kNaN)}, "The number of iterations must be a positive integer"},
        Case{"emdc_fix", {E(), R(ramp(10)), S(kInf)}, "The number of iterations must be a positive integer"},
        Case{"emdc_fix", {E(), R(ramp(10)), S(-1e10)}, "The number of iterations must be a positive integer"},
        Case{"cemdc_fix", {E(), Z(10), S(kNaN)}, "0: The number of iterations must be a positive integer\n"},
        Case{"cemdc_fix", {E(), Z(10), S(-2.5)}, "-2: The number of iterations must be a positive integer\n"},
        Case{"cemdc2_fix", {E(), Z(10), S(1e300)}, "0: The number of iterations must be a positive integer\n"},
        Case{"cemdc", {E(), Z(10), E(), S(kNaN)}, "NB_IMFS must be a positive integer"},
        Case{"cemdc2", {E(), Z(10), E(), E(), S(kInf)}, "NBPHASES must be a positive integer"}));

// The real parts of the scalars here (0.1, 5, 2 and 4) would be acceptable alone, so a reader that
// ignored the imaginary part would let the call through. The leading space in cemdc's message
// about T belongs to the expected text, and emdc_fix has none.
INSTANTIATE_TEST_SUITE_P(
    ComplexWhereRealIsWanted, ArgumentFaults,
    ::testing::Values(
        Case{"emdc", {E(), C(ramp(10), squares(10))}, "X must be  a double precision real vector.\n"},
        Case{"emdc_fix", {E(), C(ramp(10), squares(10))}, "X must be  a double precision real vector.\n"},
        Case{"cemdc", {C(std::vector<double>(10, 0.0), ramp(10)), Z(10)},
             " T must be either empty or a double precision real vector.\n"},
        Case{"emdc_fix", {C(std::vector<double>(10, 0.0), ramp(10)), R(ramp(10))},
             "T must be either empty or a double precision real vector.\n"},
        Case{"emdc", {E(), R(ramp(10)), C({0.1}, {1})}, "STOP must be a real vector of 1 or 2 elements.\n"},
        Case{"cemdc_fix", {E(), Z(10), C({5}, {1})}, "The number of iterations must be a positive integer.\n"},
        Case{"emdc", {E(), R(ramp(10)), E(), C({2}, {1})}, "NB_IMFS must be a positive integer.\n"},
        Case{"cemdc2", {E(), Z(10), E(), E(), C({4}, {1})}, "NBPHASES must be a positive integer.\n"}));

// A zero dimension means no element at every position: the defaults stay.
TEST(ArgumentFaults, AStopWithAZeroDimensionKeepsTheDefaults) {
    emdh::Host host(emd_c_);
    std::vector<double> x;
    for (int i = 0; i < 200; ++i) x.push_back(std::sin(0.3 * i) + 0.01 * i);
    host.empty().real(x);
    // The reference: the same X with no STOP at all. The sine makes about 9.5 periods over the 200
    // samples, so there are extrema to sift and the defaults matter.
    const auto expected = host.run("emdc", 2);
    ASSERT_TRUE(expected.clean());
    // Each shape has no elements but one dimension that is not zero. Taking that dimension for the
    // count would read two absent values from 0 x 2 and reject 0 x 5 as too long.
    for (Arg stop : {M(0, 2), M(2, 0), M(0, 5)}) {
        host.clear().empty().real(x);
        push({stop});
        auto out = host.run("emdc", 2);
        ASSERT_TRUE(out.clean()) << out.error();
        EXPECT_EQ(out.outputs[0].real, expected.outputs[0].real);
        EXPECT_EQ(out.outputs[1].real, expected.outputs[1].real);
    }
}

}  // namespace
