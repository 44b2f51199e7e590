// memdc and memdc_fix through the simulated host: every refusal's message,
// the layout of the results, and the engine's rows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "emd.h"
#include "emd_c.h"
#include "emd_host.hpp"
#include "host_args.h"

namespace {

using namespace emdtest;

// n x N, column c the channel c.
std::vector<double> channels(int n, int N) {
    // Filled one channel after the other: sample i of channel c is x[c * n + i]. This is the
    // host's column order and also what the engine takes, so both get the same array.
    std::vector<double> x;
    for (int c = 0; c < N; ++c)
        for (int i = 0; i < n; ++i)
            x.push_back((1 + c) * std::sin(2 * M_PI * i / 30) + std::sin(2 * M_PI * i / (150 + 20 * c)) + 1e-3 * i);
    return x;
}

// Makes a new host for each call, so nothing carries over from one case to the next.
emdh::Outcome run(const char *command, const std::vector<Arg> &args, int lhs = 1) {
    emdh::Host host(emd_c_);
    push(args);
    return host.run(command, lhs);
}

// Both commands go through the common table, then through the one for their third argument: STOP
// for memdc, a number of iterations for memdc_fix.
TEST(MultivariateCommands, EveryBadArgumentHasItsMessage) {
    const Arg x = M(200, 2, channels(200, 2));
    std::vector<double> with_nan = channels(200, 2);
    // Index 250 is 1 * 200 + 50, so the NaN lies in the second column. The message counts channels
    // from 1 and says channel 2.
    with_nan[250] = NAN;
    struct Refusal {
        const char *what;
        std::vector<Arg> args;
        std::string message;
    };
    // The "T decreasing" row uses 200 equal values: equal neighbours are enough to break a
    // strictly increasing T. The "lengths" row has 199 instants for 200 samples.
    const std::vector<Refusal> common = {
        {"T a string", {Str(), x}, "T must be either empty or a real vector.\n"},
        {"X a string", {E(), Str()}, "X must be a real matrix with one column per channel.\n"},
        {"X complex", {E(), CM(10, 2)}, "X must be a real matrix with one column per channel.\n"},
        {"X empty", {E(), E()}, "X must hold at least one sample of one channel.\n"},
        {"a channel of NaN", {E(), M(200, 2, with_nan)}, "X: channel 2 holds a NaN or an infinite sample.\n"},
        {"lengths", {R(ramp(199)), x}, "X and T must have the same length.\n"},
        {"NB_IMFS negative", {E(), x, E(), S(-1)}, "NB_IMFS must be a positive integer"},
        {"NDIRS zero", {E(), x, E(), E(), S(0)}, "NDIRS must be a whole number of at least 1.\n"},
        {"NDIRS 1.5", {E(), x, E(), E(), S(1.5)}, "NDIRS must be a whole number of at least 1.\n"},
        {"T decreasing", {R(std::vector<double>(200, 1.0)), x}, "Values in T must be strictly increasing.\n"},
    };
    const std::vector<Refusal> stop = {
        {"STOP three values", {E(), x, R({0.1, 0.1, 0.1})}, "STOP must be a threshold, or [threshold, tolerance].\n"},
        {"threshold 1", {E(), x, S(1)}, "The threshold must lie between 0 and 1.\n"},
        {"tolerance NaN", {E(), x, R({0.1, NAN})}, "The tolerance must lie in [0, 1).\n"},
    };
    const std::vector<Refusal> fixed = {
        {"iterations -1", {E(), x, S(-1)}, "The number of iterations must be a whole number of at least 0.\n"},
    };
    for (const char *command : {"memdc", "memdc_fix"}) {
        std::vector<Refusal> cases = common;
        // The std::string makes this a comparison of the text; two const char pointers would
        // compare addresses.
        for (const Refusal &r : std::string(command) == "memdc" ? stop : fixed) cases.push_back(r);
        for (const Refusal &c : cases) {
            const emdh::Outcome out = run(command, c.args);
            ASSERT_EQ(out.errors.size(), 1u) << command << ": " << c.what;
            // The text must match in full, without the command's name in front, unlike the
            // messages of hhtc and hhspectrumc.
            EXPECT_EQ(out.errors[0], (emdh::Message{999, c.message})) << command << ": " << c.what;
            EXPECT_TRUE(out.outputs.empty()) << command << ": " << c.what;
        }
    }
}

// Runs each command and the engine on the same signal with the same limits, then compares the
// numbers and the shape of the results.
TEST(MultivariateCommands, ResultsAreTheEnginesRowsInXsLayout) {
    const int n = 300, N = 3;
    const std::vector<double> x = channels(n, N);
    for (const bool fixed : {true, false}) {
        // The third argument is left empty, so the stopping rule keeps its defaults; 3 is NB_IMFS
        // and 12 is NDIRS.
        const emdh::Outcome out = run(fixed ? "memdc_fix" : "memdc", {E(), M(n, N, x), E(), S(3), S(12)}, 2);
        ASSERT_TRUE(out.clean()) << out.error();
        ASSERT_EQ(out.outputs.size(), 2u);
        emd_workspace *ws = nullptr;
        ASSERT_EQ(emd_multivariate_workspace_create(&ws, n, N, 1), EMD_OK);
        emd_multivariate_options o;
        // Sets the defaults for the chosen mode, so it has to come before nb_imfs and ndirs are
        // written.
        emd_multivariate_options_init(&o, fixed ? EMD_FIXED_ITERATIONS : EMD_STOPPING_TEST);
        o.nb_imfs = 3;
        o.ndirs = 12;
        emd_result r{};
        ASSERT_EQ(emd_decompose_multivariate(ws, nullptr, x.data(), &o, &r), EMD_OK);
        const emdh::Matrix &m = out.outputs[0];
        ASSERT_EQ(m.rows, n);
        // If the engine returns 4 rows, the matrix has 12 columns. Column 4 is then row 1, channel
        // 1, and starts at r.imfs[4 * 300]. The loop below compares every 37th sample of each
        // column.
        ASSERT_EQ(m.cols, N * r.rows);
        // Column k * N + c is channel c of row k.
        for (int k = 0; k < r.rows; ++k)
            for (int c = 0; c < N; ++c)
                for (int i = 0; i < n; i += 37) EXPECT_EQ(m.at(i, k * N + c), r.imfs[(k * N + c) * n + i]);
        const emdh::Matrix &counts = out.outputs[1];
        // The last row is the residue and has no iteration count, hence one count fewer than rows.
        ASSERT_EQ(counts.cols, r.rows - 1);
        for (int k = 0; k + 1 < r.rows; ++k) EXPECT_EQ(counts.at(0, k), r.iterations[k]);
        // Result and workspace belong to this turn of the loop; the next turn makes its own.
        emd_result_free(&r);
        emd_workspace_free(ws);
    }
    // A row is one channel.
    const emdh::Outcome row = run("memdc_fix", {E(), R(channels(n, 1))});
    ASSERT_TRUE(row.clean()) << row.error();
    // The 300 values in a row are read as samples and not as 300 channels, and the result has one
    // sample per line.
    EXPECT_EQ(row.outputs[0].rows, n);
}

}  // namespace
