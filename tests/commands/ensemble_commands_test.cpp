// eemdc and ceemdanc through the simulated host: every refusal's exact
// message, the defaults, the results' shapes, and the same rows as the
// engine's call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "emd.h"
#include "emd_c.h"
#include "emd_host.hpp"
#include "host_args.h"

namespace {

using namespace emdtest;

// Two oscillations, with periods of 50 and 7.3 samples, on a slow rise that is left for the
// residue.
std::vector<double> tones(int n) {
    std::vector<double> x;
    for (int i = 0; i < n; ++i) x.push_back(std::sin(2 * M_PI * i / 50) + 0.5 * std::sin(2 * M_PI * i / 7.3) + 1e-3 * i);
    return x;
}

emdh::Outcome run(const char *command, const std::vector<Arg> &args, int lhs = 1) {
    emdh::Host host(emd_c_);
    push(args);
    return host.run(command, lhs);
}

// The message is compared whole, its ending included. A value out of range gives a text without a
// final period and newline, while a wrong type or size gives one with both.
struct Refusal {
    const char *what;
    std::vector<Arg> args;
    std::string message;
};

TEST(EnsembleCommands, EveryBadArgumentHasItsMessage) {
    const Arg x = R(tones(64));
    const Arg z = Z(64);
    // An empty matrix skips an optional argument, so each case reaches the one it tests. NBPHASES
    // with a real X is the exception: even an empty one is refused. The ENSEMBLE that is too large
    // is 2^31, one more than a 32-bit int holds. The SEED past the limit is 2^54, since 2^53 + 1
    // has no exact double.
    const std::vector<Refusal> cases = {
        {"T a string", {Str(), x}, "T must be either empty or a double precision real vector.\n"},
        {"T complex", {CM(1, 64), x}, "T must be either empty or a double precision real vector.\n"},
        {"T a matrix", {M(2, 32), x}, "T must be either empty or a double precision real vector.\n"},
        {"X a string", {E(), Str()}, "X must be a double precision real or complex vector.\n"},
        {"X empty", {E(), E()}, "X must be a double precision real or complex vector.\n"},
        {"X a matrix", {E(), M(2, 3)}, "X must be a double precision real or complex vector.\n"},
        {"lengths", {R(ramp(63)), x}, "X and T must have the same length.\n"},
        {"NOISE a string", {E(), x, Str()}, "NOISE must be a positive number.\n"},
        {"NOISE two values", {E(), x, R({0.1, 0.2})}, "NOISE must be a positive number.\n"},
        {"NOISE zero", {E(), x, S(0)}, "NOISE must be a positive number"},
        {"NOISE negative", {E(), x, S(-0.1)}, "NOISE must be a positive number"},
        {"NOISE NaN", {E(), x, S(kNaN)}, "NOISE must be a positive number"},
        {"NOISE infinite", {E(), x, S(kInf)}, "NOISE must be a positive number"},
        {"ENSEMBLE a string", {E(), x, E(), Str()}, "ENSEMBLE must be a positive integer.\n"},
        {"ENSEMBLE two values", {E(), x, E(), R({1, 2})}, "ENSEMBLE must be a positive integer.\n"},
        {"ENSEMBLE zero", {E(), x, E(), S(0)}, "ENSEMBLE must be a positive integer"},
        {"ENSEMBLE 2.5", {E(), x, E(), S(2.5)}, "ENSEMBLE must be a positive integer"},
        {"ENSEMBLE too large", {E(), x, E(), S(2147483648.0)}, "ENSEMBLE must be a positive integer"},
        {"iterations a string", {E(), x, E(), E(), Str()}, "The number of iterations must be a positive integer.\n"},
        {"iterations two", {E(), x, E(), E(), R({1, 2})}, "The number of iterations must be a positive integer.\n"},
        {"iterations zero", {E(), x, E(), E(), S(0)}, "The number of iterations must be a positive integer"},
        {"iterations NaN", {E(), x, E(), E(), S(kNaN)}, "The number of iterations must be a positive integer"},
        {"NB_IMFS a string", {E(), x, E(), E(), E(), Str()}, "NB_IMFS must be a positive integer.\n"},
        {"NB_IMFS two", {E(), x, E(), E(), E(), R({1, 2})}, "NB_IMFS must be a positive integer.\n"},
        {"NB_IMFS zero", {E(), x, E(), E(), E(), S(0)}, "NB_IMFS must be a positive integer"},
        {"NB_IMFS -1", {E(), x, E(), E(), E(), S(-1)}, "NB_IMFS must be a positive integer"},
        {"SEED a string", {E(), x, E(), E(), E(), E(), Str()}, "SEED must be a whole number from 0 to 2^53.\n"},
        {"SEED two", {E(), x, E(), E(), E(), E(), R({1, 2})}, "SEED must be a whole number from 0 to 2^53.\n"},
        {"SEED negative", {E(), x, E(), E(), E(), E(), S(-1)}, "SEED must be a whole number from 0 to 2^53"},
        {"SEED 0.5", {E(), x, E(), E(), E(), E(), S(0.5)}, "SEED must be a whole number from 0 to 2^53"},
        {"SEED past 2^53", {E(), x, E(), E(), E(), E(), S(18014398509481984.0)},
         "SEED must be a whole number from 0 to 2^53"},
        {"NBPHASES, real X", {E(), x, E(), E(), E(), E(), E(), S(4)}, "NBPHASES is only for a complex X.\n"},
        {"NBPHASES, real X, empty", {E(), x, E(), E(), E(), E(), E(), E()}, "NBPHASES is only for a complex X.\n"},
        {"NBPHASES a string", {E(), z, E(), E(), E(), E(), E(), Str()}, "NBPHASES must be a positive integer.\n"},
        {"NBPHASES two", {E(), z, E(), E(), E(), E(), E(), R({1, 2})}, "NBPHASES must be a positive integer.\n"},
        {"NBPHASES zero", {E(), z, E(), E(), E(), E(), E(), S(0)}, "NBPHASES must be a positive integer"},
        {"T not increasing", {R(std::vector<double>(64, 1.0)), x}, "Values in T must be non decreasing"},
        // All arguments are read before the order of T.
        {"NOISE before T's order", {R(std::vector<double>(64, 1.0)), x, S(0)}, "NOISE must be a positive number"},
    };
    for (const char *command : {"eemdc", "ceemdanc"}) {
        for (const Refusal &c : cases) {
            // Both results are requested, so the empty output list below shows that neither was
            // produced.
            const auto out = run(command, c.args, 2);
            ASSERT_EQ(out.errors.size(), 1u) << command << ": " << c.what;
            // Code and text are compared together, and the check before it ensures that this is
            // the only error, so a refusal followed by a second message would fail.
            EXPECT_EQ(out.errors[0], (emdh::Message{999, c.message})) << command << ": " << c.what;
            EXPECT_EQ(out.print_errors, std::vector<int>{999}) << command << ": " << c.what;
            EXPECT_TRUE(out.outputs.empty()) << command << ": " << c.what;
        }
    }
}

TEST(EnsembleCommands, CountsOfArgumentsAndResults) {
    const Arg x = R(tones(64));
    // Nine arguments, one more than the maximum. Such errors are in a list of their own, apart
    // from the coded errors of the refusals above.
    auto out = run("eemdc", {E(), x, E(), E(), E(), E(), E(), E(), E()});
    ASSERT_EQ(out.count_errors.size(), 1u);
    EXPECT_EQ(out.count_errors[0], "eemdc: Wrong number of input arguments: 2 to 8 expected.\n");
    // The two arguments are acceptable here, so only the three requested results can be the reason
    // for the error.
    out = run("ceemdanc", {E(), x}, 3);
    ASSERT_EQ(out.count_errors.size(), 1u);
    EXPECT_EQ(out.count_errors[0], "ceemdanc: Wrong number of output arguments: 1 to 2 expected.\n");
}

// The host's rows are the engine's, for the defaults and for given values,
// real and complex; the counts row has one entry per IMF.
TEST(EnsembleCommands, ResultsAreTheEnginesRows) {
    const int n = 300;
    const std::vector<double> x = tones(n);
    const Arg z = Z(n);
    // The fields after extra are what the engine is given. Where extra has an empty matrix, the
    // field holds the default the command must choose: 0.2 for the noise, 10 iterations, 0 for
    // NB_IMFS and 0 for the seed.
    struct Case { const char *command; bool complex; std::vector<Arg> extra; double noise; int ensemble, iterations, nb_imfs; unsigned long long seed; int nbphases; };
    const std::vector<Case> cases = {
        {"eemdc", false, {S(0.3), S(6), S(4), S(3), S(11)}, 0.3, 6, 4, 3, 11, 4},
        {"ceemdanc", false, {S(0.3), S(5), E(), S(3), S(11)}, 0.3, 5, 10, 3, 11, 4},
        {"eemdc", true, {E(), S(4), S(3), E(), S(2), S(3)}, 0.2, 4, 3, 0, 2, 3},
        {"ceemdanc", true, {S(0.1), S(3), S(3), S(2), E(), S(2)}, 0.1, 3, 3, 2, 0, 2},
    };
    for (const Case &c : cases) {
        std::vector<Arg> args = {E(), c.complex ? z : R(x)};
        // The extra arguments follow T and X, so they start at NOISE and go on with ENSEMBLE, the
        // iterations, NB_IMFS, SEED and NBPHASES. Their order matters, as the command knows them
        // by position only.
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto out = run(c.command, args, 2);
        ASSERT_TRUE(out.clean()) << c.command << ": " << out.error();
        ASSERT_EQ(out.outputs.size(), 2u);

        emd_ensemble_options o;
        // The first letter tells the two commands apart: eemdc starts with e, ceemdanc with c. The
        // defaults must be set before the assignments below, which would otherwise be overwritten.
        emd_ensemble_options_init(&o, c.command[0] == 'e' ? EMD_EEMD : EMD_CEEMDAN);
        o.noise = c.noise;
        o.ensemble = c.ensemble;
        o.iterations = c.iterations;
        o.nb_imfs = c.nb_imfs;
        o.seed = c.seed;
        o.nbphases = c.nbphases;
        emd_result r{};
        // The complex call takes the real and imaginary parts alternately in one array, while the
        // host argument keeps them in two. The array is filled for the real cases too, where it is
        // not used.
        std::vector<double> interleaved;
        for (int i = 0; i < n; ++i) {
            interleaved.push_back(z.re[static_cast<std::size_t>(i)]);
            interleaved.push_back(z.im[static_cast<std::size_t>(i)]);
        }
        // The null instants correspond to the empty T that the command was given.
        ASSERT_EQ(c.complex ? emd_ensemble_complex(nullptr, interleaved.data(), n, &o, &r)
                            : emd_ensemble(nullptr, x.data(), n, &o, &r),
                  EMD_OK);
        const emdh::Matrix &m = out.outputs[0];
        // The row count is checked first, because the loops below take their bounds from the
        // engine's result and index the host's matrix with them.
        ASSERT_EQ(m.rows, r.rows) << c.command;
        ASSERT_EQ(m.cols, n);
        EXPECT_EQ(m.complex, c.complex);
        for (int k = 0; k < r.rows; ++k)
            for (int j = 0; j < n; ++j) {
                // The engine stores its rows one after another. For k = 1, j = 2 and n = 300 this
                // is 302; a complex sample takes two places, so its parts are at 604 and 605.
                const std::size_t at = static_cast<std::size_t>(k) * n + static_cast<std::size_t>(j);
                ASSERT_EQ(m.at(k, j), c.complex ? r.imfs[2 * at] : r.imfs[at]) << c.command << " " << k << " " << j;
                if (c.complex) ASSERT_EQ(m.imag_at(k, j), r.imfs[2 * at + 1]);
            }
        const emdh::Matrix &counts = out.outputs[1];
        ASSERT_EQ(counts.rows, 1);
        // The last row is the residue, which has no count, so eight rows would go with seven
        // counts.
        ASSERT_EQ(counts.cols, r.rows - 1);
        for (int k = 0; k + 1 < r.rows; ++k) EXPECT_EQ(counts.at(0, k), r.iterations[k]);
        // Each case fills a new result, so its arrays are released before the next one starts.
        emd_result_free(&r);
    }
}

TEST(EnsembleCommands, DefaultsAndTheThreadCountFromTheEnvironment) {
    const int n = 256;  // floor(log2 256) - 1 = 7 IMFs
    const Arg x = R(tones(n));
    // The final 1 replaces a value that may already be in the environment, so the run does not
    // depend on the caller's setting.
    setenv("EMD_THREADS", "1", 1);
    // NOISE is left empty and the seed is not given, so both runs use the same defaults and the
    // thread count is all that differs between them.
    const auto one = run("eemdc", {E(), x, E(), S(10)}, 2);
    setenv("EMD_THREADS", "5", 1);
    const auto five = run("eemdc", {E(), x, E(), S(10)}, 2);
    // The variable belongs to the whole process, so leaving it set would carry the 5 threads over
    // into later tests.
    unsetenv("EMD_THREADS");
    ASSERT_TRUE(one.clean() && five.clean());
    // Seven IMFs and the residue. NB_IMFS is not given, so the number follows from the length of
    // the signal.
    EXPECT_EQ(one.outputs[0].rows, 8);
    // The comparison is exact. Floating-point sums depend on their order, so the members have to
    // be combined in a way that does not vary with the number of threads.
    EXPECT_EQ(one.outputs[0].real, five.outputs[0].real);
    // 10 members of 10 iterations each, as long as the members find that IMF.
    EXPECT_EQ(one.outputs[1].at(0, 0), 100.0);
}

}  // namespace
