// The gateway entry: dispatch by the host's current-command index, the
// count checks of each command, and the context record it keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "emd_c.h"
#include "emd_host.hpp"
#include "gateway/host.h"
#include "host_args.h"

using namespace emdtest;

namespace {

// One command as the gateway sees it: its index and the input and output counts it accepts. The
// defaults fit most decomposition commands, so {1, "emdc", 4} stands for 2 to 4 inputs and 1 to 2
// outputs.
struct Row {
    int index;
    const char *name;
    int rhs_max;
    int lhs_max = 2;
    int rhs_min = 2;
};

// The values follow the field order, so rhs_min comes last: {11, "imf_significance", 2, 4, 1}
// accepts 1 to 2 inputs and up to 4 outputs. The names must match the commands exactly, because
// they are compared with the start of each error message.
const Row kRows[] = {{1, "emdc", 4},      {2, "emdc_fix", 4},   {3, "cemdc", 5},
                     {4, "cemdc_fix", 5}, {5, "cemdc2", 5},     {6, "cemdc2_fix", 5},
                     {7, "eemdc", 8},     {8, "ceemdanc", 8},   {9, "hhtc", 3, 2},
                     {10, "hhspectrumc", 5, 3}, {11, "imf_significance", 2, 4, 1},
                     {12, "memdc", 5},    {13, "memdc_fix", 5}, {14, "emd_sift", 18}};

// Each row is called three times with exactly one bound broken per call, so every rejection can be
// traced to a single check: one input too few, one too many, then one output too many.
TEST(Gateway, DispatchesEachIndexToItsCommandWithItsBounds) {
    emdh::Host host(emd_c_);
    for (const Row &row : kRows) {
        auto few = host.run_raw(row.index, row.rhs_min - 1, 1);
        ASSERT_EQ(few.count_errors.size(), 1u) << row.name;
        EXPECT_EQ(few.count_errors[0], std::string(row.name) + ": Wrong number of input arguments: " +
                                           std::to_string(row.rhs_min) + " to " + std::to_string(row.rhs_max) +
                                           " expected.\n");
        // The name is read after a rejected call, so the context has to be renamed even when the
        // count check stops the command.
        EXPECT_STREQ(emdh_context_name(), row.name);

        auto many = host.run_raw(row.index, row.rhs_max + 1, 1);
        EXPECT_EQ(many.count_errors.size(), 1u) << row.name;

        // Two inputs lie within the bounds of every row, including the 1 to 2 of imf_significance,
        // which leaves the output count as the only error. For emdc that is 3 outputs against a
        // maximum of 2.
        auto results = host.run_raw(row.index, 2, row.lhs_max + 1);
        ASSERT_EQ(results.count_errors.size(), 1u) << row.name;
        EXPECT_EQ(results.count_errors[0], std::string(row.name) + ": Wrong number of output arguments: 1 to " +
                                               std::to_string(row.lhs_max) + " expected.\n");
        EXPECT_TRUE(results.print_errors.empty()) << "nothing was read";
    }
}

TEST(Gateway, ANegativeArgumentCountBecomesZeroAndIsRejected) {
    emdh::Host host(emd_c_);
    auto out = host.run_raw(1, -3, 1);
    // The stored count is read back after the call: -3 has become 0, which then fails the lower
    // bound of 2 like any other short call.
    EXPECT_EQ(com_.rhs, 0);
    ASSERT_EQ(out.count_errors.size(), 1u);
    EXPECT_EQ(out.count_errors[0], "emdc: Wrong number of input arguments: 2 to 4 expected.\n");
}

TEST(Gateway, AnIndexOutsideTheTableDoesNothing) {
    emdh::Host host(emd_c_);
    for (int index : {0, 12, -1, 1000}) {
        auto out = host.run_raw(index, 2, 1);
        EXPECT_TRUE(out.errors.empty()) << index;
        EXPECT_EQ(out.putlhsvar_calls, 0) << index;
    }
}

TEST(Gateway, TheContextRecordIsMadeOnceAndRenamedOnEveryCall) {
    emdh::Host host(emd_c_);
    // One input is below the minimum of both commands called here, so each call ends at its count
    // check and no decomposition adds allocations of its own.
    host.run_raw(2, 1, 1);
    void *context = emdh_context();
    ASSERT_NE(context, nullptr);
    // Counted after the first call, so that making the record is left out and any later growth
    // would mean a second record.
    const int allocations = emdh_heap_allocations();
    host.run_raw(5, 1, 1);
    EXPECT_EQ(emdh_context(), context);
    EXPECT_EQ(emdh_heap_allocations(), allocations);
    EXPECT_STREQ(emdh_context_name(), "cemdc2");
}

TEST(Gateway, ARejectedCountCheckEndsTheCommandQuietly) {
    emdh::Host host(emd_c_);
    // These arguments are valid for emdc, an empty first one and a 20-sample ramp, so the errors
    // below come only from the check that is made to fail.
    host.empty().real(ramp(20));
    for (const char *check : {"rhs", "lhs"}) {
        emdh_fail_check(check);
        auto out = host.run("emdc", 1);
        EXPECT_EQ(out.count_errors.size(), 1u) << check;
        EXPECT_TRUE(out.print_errors.empty()) << check;
        EXPECT_EQ(out.putlhsvar_calls, 0) << check;
        host.clear().empty().real(ramp(20));
    }
}

// "emd" is the beginning of several command names, so a lookup that accepted a prefix would fail
// here.
TEST(Gateway, UnknownNamesAreNotCommands) { EXPECT_EQ(emdh_run("emd", 1), -1); }

}  // namespace

namespace {

// The frame around a real decomposition, seen from the host.
TEST(CommandFrame, OneResultCreatesAndPublishesOnlyTheMatrix) {
    emdh::Host host(emd_c_);
    std::vector<double> x;
    // The sine has a period of about 7 samples and is steep enough to turn against the trend, so
    // the 64 samples hold many extrema to sift.
    for (int i = 0; i < 64; ++i) x.push_back(std::sin(0.9 * i) + 0.2 * i);
    for (const char *command : {"emdc", "emdc_fix"}) {
        host.clear().empty().real(x);
        auto one = host.run(command, 1);
        EXPECT_TRUE(one.clean()) << command << one.error();
        // The two inputs take positions 1 and 2, so the matrix is created at 3 and the second
        // result, when asked for, at 4.
        EXPECT_EQ(one.created, std::vector<int>{3}) << command;
        EXPECT_EQ(one.outputs.size(), 1u);
        // The arguments are not pushed again: the second run works on those of the first.
        auto two = host.run(command, 2);
        EXPECT_EQ(two.created, (std::vector<int>{3, 4})) << command;
        ASSERT_EQ(two.outputs.size(), 2u);
        EXPECT_EQ(two.outputs[1].rows, 1);
        // The second result has one entry fewer than the matrix has rows: a matrix of 6 rows goes
        // with a 1 by 5 result.
        EXPECT_EQ(two.outputs[1].cols, two.outputs[0].rows - 1);
    }
}

TEST(CommandFrame, ComplexCommandsTakeFiveArgumentsAndRealOnesFour) {
    emdh::Host host(emd_c_);
    host.empty().real(ramp(20)).scalar(0.1).scalar(0).scalar(4);
    auto real = host.run("emdc", 1);
    ASSERT_EQ(real.count_errors.size(), 1u);
    EXPECT_EQ(real.count_errors[0], "emdc: Wrong number of input arguments: 2 to 4 expected.\n");
    for (const char *command : {"cemdc", "cemdc_fix", "cemdc2", "cemdc2_fix"}) {
        host.clear();
        // The third argument depends on the command: 5 for the _fix variants, 0.1 for the others.
        // Five arguments are the upper bound of all four commands.
        push({E(), Z(40), S(std::string(command).ends_with("_fix") ? 5 : 0.1), S(0), S(4)});
        auto out = host.run(command, 2);
        EXPECT_TRUE(out.count_errors.empty()) << command;
        EXPECT_EQ(out.outputs.size(), 2u) << command << ": " << out.error();
    }
}

// A failing host operation is reported by the reader and once more by the
// frame; a rejected argument is followed by a printError of code 999.
TEST(CommandFrame, ReadFailuresReachPrintErrorFromReaderAndFrame) {
    emdh::Host host(emd_c_);
    host.empty().real(ramp(20));
    // The final 4 is the code expected twice in print_errors, while errors stays empty because
    // this failure brings no message text.
    emdh_fail_operation("getMatrixOfDouble", 2, 4);
    auto failed = host.run("emdc", 1);
    EXPECT_TRUE(failed.errors.empty());
    EXPECT_EQ(failed.print_errors, (std::vector<int>{4, 4}));
    EXPECT_EQ(failed.putlhsvar_calls, 0);

    // The third argument is the threshold; 1.5 is refused before any result is created.
    host.clear().empty().real(ramp(20)).scalar(1.5);
    auto rejected = host.run("emdc", 1);
    ASSERT_EQ(rejected.errors.size(), 1u);
    EXPECT_EQ(rejected.errors[0], (emdh::Message{999, "threshold should be lower than 1"}));
    EXPECT_EQ(rejected.print_errors, std::vector<int>{999});
    EXPECT_TRUE(rejected.created.empty());
}

}  // namespace
