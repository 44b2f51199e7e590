// emd --method eemd|ceemdan: the engine's rows, the same for any --threads,
// another --seed other rows, and the options' refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tool_test_support.h"

namespace emd::tool {
namespace {

using testing::RunResult;
using testing::ScratchDir;
using testing::run_emd;

// A tone of period 100 with a weaker one of period 8 added for samples 200 to 399 only. The lines
// are index and value without a header. With n = 200, as in the refusals, the burst is never
// reached and the signal is the plain tone.
std::string burst_on_tone_csv(int n) {
    std::ostringstream s;
    s.precision(17);
    for (int i = 0; i < n; ++i) {
        const bool on = i >= 200 && i < 400;
        s << i << "," << std::sin(2 * M_PI * i / 100) + (on ? 0.4 * std::sin(2 * M_PI * i / 8) : 0.0) << "\n";
    }
    return s.str();
}

// All runs but the last differ only in --threads, and no seed is given, so this also requires the
// default seed to be repeatable.
TEST(Ensembles, RowsForAnyThreadCountAndSeed) {
    ScratchDir dir;
    testing::write_file(dir.file("x.csv"), burst_on_tone_csv(800));
    for (const char *method : {"eemd", "ceemdan"}) {
        // The title shows the name of the command behind the method, not the word given to
        // --method.
        const std::string command = std::string(method) == "eemd" ? "eemdc" : "ceemdanc";
        std::vector<std::string> outputs;
        // 0: all the cores available.
        for (const char *threads : {"1", "3", "8", "0"}) {
            // Each run writes its own file, such as eemd3.csv, so no result can be mistaken for
            // one left by the run before.
            const std::string file = std::string(method) + threads + ".csv";
            const RunResult r = run_emd(dir.path(), {"x.csv", "--method", method, "--ensemble", "6", "--nb-imfs",
                                                     "4", "--threads", threads, "--output", file});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out.rfind(command + " of x.csv", 0), 0u) << r.out;
            outputs.push_back(testing::read_file(dir.file(file)));
        }
        // The files are compared as text. Since CSV numbers round-trip exactly, equal bytes mean
        // equal doubles, so the work may be divided among threads but the order of summing must
        // not depend on it.
        EXPECT_EQ(outputs[0], outputs[1]);
        EXPECT_EQ(outputs[0], outputs[2]);
        EXPECT_EQ(outputs[0], outputs[3]);
        const RunResult other = run_emd(dir.path(), {"x.csv", "--method", method, "--ensemble", "6", "--nb-imfs",
                                                     "4", "--seed", "12", "--output", "seed.csv"});
        ASSERT_EQ(other.status, 0) << other.err;
        // Guards against a seed that is read but has no effect: the noise, and with it the rows,
        // must change.
        EXPECT_NE(testing::read_file(dir.file("seed.csv")), outputs[0]);
    }
}

TEST(Ensembles, Refusals) {
    ScratchDir dir;
    testing::write_file(dir.file("x.csv"), burst_on_tone_csv(200));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string first_line;
    };
    // Status 2 is for options that are malformed or do not fit together or the signal; status 3 is
    // for values that the ensemble command itself refuses, and those messages carry its name.
    const std::vector<Case> cases = {
        {{"--method", "emdx"}, 2, "emd: --method: 'emdx' is none of emd, eemd, ceemdan"},
        {{"--noise", "0.1"}, 2, "emd: --noise applies to --method eemd and ceemdan"},
        {{"--method", "eemd", "--command", "emdc"}, 2, "emd: --command and --method eemd exclude each other"},
        {{"--method", "ceemdan", "--stop", "0.1"}, 2,
         "emd: --stop does not apply to --method ceemdan, whose decompositions sift a fixed number of iterations"},
        {{"--method", "eemd", "--threads", "1.5"}, 2, "emd: --threads must be a whole number, got 1.5"},
        {{"--method", "eemd", "--nbphases", "4"}, 2,
         "emd: --nbphases applies to complex signals, but x.csv holds a real one"},
        {{"--method", "eemd", "--noise", "-1"}, 3, "emd: eemdc: NOISE must be a positive number"},
        {{"--method", "ceemdan", "--ensemble", "0"}, 3, "emd: ceemdanc: ENSEMBLE must be a positive integer"},
        {{"--method", "eemd", "--iterations", "0"}, 3,
         "emd: eemdc: The number of iterations must be a positive integer"},
        {{"--method", "eemd", "--nb-imfs", "0"}, 3, "emd: eemdc: NB_IMFS must be a positive integer"},
        {{"--method", "ceemdan", "--seed", "0.5"}, 3, "emd: ceemdanc: SEED must be a whole number from 0 to 2^53"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("x.csv");
        const RunResult r = run_emd(dir.path(), args);
        EXPECT_EQ(r.status, c.status) << c.first_line;
        // Only the first line is compared, so a hint after it does not matter. Without a newline
        // find returns npos and substr takes the whole text.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
    }
    EXPECT_EQ(dir.entries(), std::set<std::string>{"x.csv"});
}

}  // namespace
}  // namespace emd::tool
