// The four complex commands end to end, through the simulated host.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "emd_c.h"
#include "emd_host.hpp"
#include "host_args.h"

namespace {

using namespace emdtest;

// One row of the test matrix. The two flags tell the tests which arguments and which core routines
// suit the command.
struct Command {
    const char *name;
    bool fixed;       // a fixed number of iterations instead of the stopping test
    bool curves;      // algorithm 1 (complex envelope curves)
};

// The order matters: the instantiations further down pick the fixed commands as entries 1 and 3
// and the tested ones as 0 and 2.
const Command kCommands[] = {{"cemdc", false, true},
                             {"cemdc_fix", true, true},
                             {"cemdc2", false, false},
                             {"cemdc2_fix", true, false}};

// z[i] = exp(2 pi i i/50) + 0.5 exp(-2 pi i i/7.3) + 0.25 exp(2 pi i i/400).
Arg standard_signal(int n) {
    std::vector<double> re, im;
    const double pi = 3.141592653589793;
    for (int i = 0; i < n; ++i) {
        // The minus sign makes the second component turn clockwise, against the other two. Its
        // period of 7.3 samples is not whole, so its samples do not repeat from one turn to the
        // next.
        const double a = 2 * pi * i / 50, b = -2 * pi * i / 7.3, c = 2 * pi * i / 400;
        re.push_back(std::cos(a) + 0.5 * std::cos(b) + 0.25 * std::cos(c));
        im.push_back(std::sin(a) + 0.5 * std::sin(b) + 0.25 * std::sin(c));
    }
    return C(re, im);
}

class Commands : public ::testing::TestWithParam<Command> {
protected:
    emdh::Host host{emd_c_};

    // Clears the host's arguments first, so a test can run the command several times and compare
    // the outcomes without arguments piling up.
    emdh::Outcome run(const std::vector<Arg> &args, int lhs = 2) {
        host.clear();
        push(args);
        return host.run(GetParam().name, lhs);
    }
};

// Sum of the rows of a complex result, per column.
void expect_rows_add_up_to(const emdh::Matrix &m, const Arg &x, double tolerance) {
    // A failed ASSERT leaves only this helper, not the test that called it; here it keeps the loop
    // from indexing past the end of x.
    ASSERT_EQ(m.cols, static_cast<int>(x.re.size()));
    for (int j = 0; j < m.cols; ++j) {
        double re = 0, im = 0;
        for (int i = 0; i < m.rows; ++i) {
            re += m.at(i, j);
            im += m.imag_at(i, j);
        }
        EXPECT_NEAR(re, x.re[j], tolerance) << "column " << j;
        EXPECT_NEAR(im, x.im[j], tolerance) << "column " << j;
    }
}

// The last row is the residue, what remains of X after the IMFs are taken out, so the rows must
// sum to X up to rounding.
TEST_P(Commands, RowsAddUpToXAndTheHostsXIsLeftAlone) {
    const Arg x = standard_signal(400);
    const auto out = run({E(), x});
    ASSERT_TRUE(out.clean()) << out.error();
    ASSERT_EQ(out.outputs.size(), 2u);
    const emdh::Matrix &imfs = out.outputs[0];
    const emdh::Matrix &counts = out.outputs[1];
    EXPECT_TRUE(imfs.complex);
    EXPECT_GE(imfs.rows, 2);
    EXPECT_EQ(counts.rows, 1);
    // One iteration count per IMF and none for the residue: five rows come with four counts.
    EXPECT_EQ(counts.cols, imfs.rows - 1);
    for (double c : counts.real) {
        EXPECT_GE(c, 1);
        // The upper bounds are the default of ten iterations for the fixed commands and the cap of
        // a thousand for the others.
        EXPECT_LE(c, GetParam().fixed ? 10 : 1000);
    }
    // Only the first IMF is sure to get all ten iterations; a later one may run out of extrema
    // sooner.
    if (GetParam().fixed) EXPECT_EQ(counts.real[0], 10);
    expect_rows_add_up_to(imfs, x, 1e-12);
    const emdh::Matrix after = host.argument(2);
    EXPECT_EQ(after.real, x.re);
    EXPECT_EQ(after.imag, x.im);
}

// Equality is exact, not within a tolerance: the instants the command makes for an empty T must be
// the same doubles as 0, 1, 2 up to 149.
TEST_P(Commands, InstantsGivenAsZeroToNMinusOneChangeNothing) {
    const Arg x = standard_signal(150);
    const auto generated = run({E(), x});
    const auto given = run({R(ramp(150, 0)), x});
    ASSERT_TRUE(given.clean()) << given.error();
    ASSERT_EQ(given.outputs.size(), 2u);
    EXPECT_EQ(given.outputs[0].real, generated.outputs[0].real);
    EXPECT_EQ(given.outputs[0].imag, generated.outputs[0].imag);
}

TEST_P(Commands, AtMostNbImfsPlusOneRows) {
    const Arg x = standard_signal(300);
    for (double k : {1.0, 2.0}) {
        // The third argument is an iteration count for the fixed commands and a stopping rule for
        // the others, so it has to be chosen per command to reach NB_IMFS in fourth place. With k
        // = 1 the only possible result is one IMF and the residue.
        const auto out = run({E(), x, GetParam().fixed ? S(10) : E(), S(k)});
        ASSERT_TRUE(out.clean()) << out.error();
        EXPECT_GE(out.outputs[0].rows, 2);
        EXPECT_LE(out.outputs[0].rows, k + 1);
        expect_rows_add_up_to(out.outputs[0], x, 1e-12);
    }
}

TEST_P(Commands, AnNbImfsBeyondThirtyOneBitsMeansNoLimit) {
    const Arg x = standard_signal(250);
    const Arg count = GetParam().fixed ? S(10) : E();
    const auto unlimited = run({E(), x, count, S(0)});
    // These are 2^31 and 2^32 - 1, the first value past a signed int and the largest unsigned one.
    // Squeezed into 32 signed bits they would turn negative, so the result is held against the run
    // with 0, which sets no limit.
    for (double k : {2147483648.0, 4294967295.0}) {
        const auto out = run({E(), x, count, S(k)});
        ASSERT_TRUE(out.clean()) << out.error();
        EXPECT_EQ(out.outputs[0].real, unlimited.outputs[0].real);
        EXPECT_EQ(out.outputs[1].real, unlimited.outputs[1].real);
    }
}

// With so few samples no IMF is taken out: the single row is X itself, bit for bit, and the counts
// are a 1 x 0 matrix rather than a missing result.
TEST_P(Commands, TooShortAnXGivesOnlyTheResidue) {
    for (int n : {1, 2, 3, 5}) {
        SCOPED_TRACE(n);
        const Arg x = standard_signal(n);
        const auto out = run({E(), x});
        ASSERT_TRUE(out.clean()) << out.error();
        ASSERT_EQ(out.outputs.size(), 2u);
        EXPECT_EQ(out.outputs[0].rows, 1);
        EXPECT_EQ(out.outputs[0].cols, n);
        EXPECT_EQ(out.outputs[0].real, x.re);
        EXPECT_EQ(out.outputs[0].imag, x.im);
        EXPECT_EQ(out.outputs[1].rows, 1);
        EXPECT_EQ(out.outputs[1].cols, 0);
    }
}

TEST_P(Commands, AConstantOrNotANumberEndsAtOnceWithTheResidue) {
    // Every IMF such a signal gives would leave the residue exactly as it
    // was; recorded, it would be found again forever.
    const std::vector<Arg> signals{C(std::vector<double>(20, 1.0), std::vector<double>(20, 2.0)),
                                   C(std::vector<double>(12, 0.3), std::vector<double>(12, -7.0)),
                                   C(std::vector<double>(9, 0.0), std::vector<double>(9, 0.0)),
                                   C({5, 5, 5, 5, 5, 5, 5, kNaN}, {1, 1, 1, 1, 1, 1, 1, 1})};
    for (const Arg &x : signals) {
        // NB_IMFS of 0 removes the limit on the number of IMFs, so the command has to end by
        // itself.
        const auto out = run({E(), x, E(), S(0)});
        ASSERT_TRUE(out.clean()) << out.error();
        ASSERT_EQ(out.outputs.size(), 2u);
        ASSERT_EQ(out.outputs[0].rows, 1);
        for (int j = 0; j < out.outputs[0].cols; ++j) {
            EXPECT_EQ(out.outputs[0].imag_at(0, j), x.im[j]);
            // NaN is unequal even to itself, so that one real sample is skipped; its imaginary
            // part is still checked above.
            if (!std::isnan(x.re[j])) EXPECT_EQ(out.outputs[0].at(0, j), x.re[j]);
        }
        EXPECT_EQ(out.outputs[1].cols, 0);
    }
}

TEST_P(Commands, OneResultAskedForCreatesOnlyTheMatrix) {
    const auto out = run({E(), standard_signal(120)}, 1);
    ASSERT_TRUE(out.clean()) << out.error();
    ASSERT_EQ(out.outputs.size(), 1u);
    ASSERT_EQ(out.created.size(), 1u);
    // Two arguments went in, so the first result is created at position 3, and nothing may be
    // created at 4 for a result that was not asked for.
    EXPECT_EQ(out.created[0], 3);
    EXPECT_EQ(out.putlhsvar_calls, 1);
}

TEST_P(Commands, DefaultNbphasesIsFour) {
    const Arg x = standard_signal(200);
    const auto by_default = run({E(), x});
    const auto four = run({E(), x, E(), E(), S(4)});
    // Without this run the test would also pass if the argument were ignored: one direction has to
    // give other IMFs than four, though its rows still sum to X.
    const auto one = run({E(), x, E(), E(), S(1)});
    ASSERT_TRUE(four.clean() && one.clean());
    EXPECT_EQ(four.outputs[0].real, by_default.outputs[0].real);
    EXPECT_NE(one.outputs[0].real, by_default.outputs[0].real);
    expect_rows_add_up_to(one.outputs[0], x, 1e-12);
}

// The command's name becomes the suffix of each test's name. It may hold only letters, digits and
// underscores, and must be unique.
INSTANTIATE_TEST_SUITE_P(All, Commands, ::testing::ValuesIn(kCommands),
                         [](const auto &p) { return std::string(p.param.name); });

// ---- One choice at a time ------------------------------------------------

class FixedCommands : public Commands {};

// Zero is accepted as a count, unlike a negative one: nothing is sifted and X comes back as the
// residue, with no counts.
TEST_P(FixedCommands, AnIterationCountOfZeroGivesXBack) {
    const Arg x = standard_signal(100);
    const auto out = run({E(), x, S(0)});
    ASSERT_TRUE(out.clean()) << out.error();
    EXPECT_EQ(out.outputs[0].rows, 1);
    EXPECT_EQ(out.outputs[0].real, x.re);
    EXPECT_EQ(out.outputs[0].imag, x.im);
    EXPECT_EQ(out.outputs[1].cols, 0);
}

TEST_P(FixedCommands, EveryImfGetsTheIterationsAskedUnlessExtremaRunOut) {
    const auto out = run({E(), standard_signal(400), S(5)});
    ASSERT_TRUE(out.clean()) << out.error();
    const auto &counts = out.outputs[1].real;
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts[0], 5);
    for (double c : counts) EXPECT_LE(c, 5);
}

// Rebuilds the first IMF outside the command and asks for identical bits, so a change in the order
// of the arithmetic on either side makes this test fail.
TEST_P(FixedCommands, TheFirstImfIsTheCandidateSiftedByTheCoreRoutine) {
    // Two iterations by hand with the exported mean routine of the command.
    const int n = 90, nbphases = 3;
    const Arg x = standard_signal(n);
    std::vector<double> t = ramp(n, 0);
    std::vector<emd_complex> z(n), m(n);
    std::vector<double> a(n);
    for (int j = 0; j < n; ++j) z[j] = emd_complex{x.re[j], x.im[j]};
    const bool curves = GetParam().curves;
    // Each family has its own way to make and free these records, so the same flag must choose the
    // mean routine and the release below. Both records are reused over the two iterations.
    extr_record ex = curves ? c_init_extr(n + 4) : init_extr(n + 4);
    local_mean_record lm = curves ? c_init_local_mean(n + 4) : c2_init_local_mean(n + 4);
    for (int it = 0; it < 2; ++it) {
        const int code = curves ? c_mean_and_amplitude(t.data(), z.data(), m.data(), a.data(), n, nbphases, &ex, &lm)
                                : c2_mean_and_amplitude(t.data(), z.data(), m.data(), a.data(), n, nbphases, &ex, &lm);
        ASSERT_EQ(code, 0);
        // Taking the mean off gives the candidate that the next iteration starts from.
        for (int j = 0; j < n; ++j) z[j] = emd_complex{z[j].re - m[j].re, z[j].im - m[j].im};
    }
    if (curves) {
        c_free_extr(ex);
        c_free_local_mean(lm);
    } else {
        free_extr(ex);
        c2_free_local_mean(lm);
    }
    // Two iterations, one IMF and three directions, to match the loop above.
    const auto out = run({E(), x, S(2), S(1), S(nbphases)});
    ASSERT_TRUE(out.clean()) << out.error();
    ASSERT_EQ(out.outputs[0].rows, 2);
    EXPECT_EQ(out.outputs[1].real, std::vector<double>{2});
    for (int j = 0; j < n; ++j) {
        EXPECT_EQ(out.outputs[0].at(0, j), z[j].re);
        EXPECT_EQ(out.outputs[0].imag_at(0, j), z[j].im);
        // The residue is X less the IMF in a single subtraction, which is why exact equality can
        // be asked here too.
        EXPECT_EQ(out.outputs[0].at(1, j), x.re[j] - z[j].re);
        EXPECT_EQ(out.outputs[0].imag_at(1, j), x.im[j] - z[j].im);
    }
}

// Entries 1 and 3 of the table are the commands with a fixed number of iterations.
INSTANTIATE_TEST_SUITE_P(Fixed, FixedCommands, ::testing::Values(kCommands[1], kCommands[3]),
                         [](const auto &p) { return std::string(p.param.name); });

class TestedCommands : public Commands {};

TEST_P(TestedCommands, ATestNeverMetStopsEachImfAtAThousand) {
    // Tolerance 0 and a vanishing threshold: one sample with a nonzero mean
    // is enough to sift again.
    const auto out = run({E(), standard_signal(200), R({1e-300, 0}), S(1)});
    ASSERT_TRUE(out.clean()) << out.error();
    // NB_IMFS of 1 keeps this to one IMF, so there is a single count and it equals the cap.
    EXPECT_EQ(out.outputs[1].real, std::vector<double>{1000});
}

TEST_P(TestedCommands, AResidueThatPassesTheTestAtOnceIsAnImf) {
    // A circle: on every direction the envelopes are the two opposite
    // points of it, so the mean vanishes and the amplitude is the radius.
    std::vector<double> re, im;
    // Ten turns of radius 2, at 20 samples a turn.
    for (int i = 0; i < 200; ++i) {
        re.push_back(2 * std::cos(2 * 3.141592653589793 * i / 20));
        im.push_back(2 * std::sin(2 * 3.141592653589793 * i / 20));
    }
    const Arg x = C(re, im);
    const auto out = run({E(), x});
    ASSERT_TRUE(out.clean()) << out.error();
    ASSERT_EQ(out.outputs[0].rows, 2);
    EXPECT_EQ(out.outputs[0].row(0), x.re);
    EXPECT_EQ(out.outputs[0].imag_row(0), x.im);
    EXPECT_EQ(out.outputs[0].row(1), std::vector<double>(200, 0.0));
    // The count is 0 because the test is met before the first sifting. The IMF is then X untouched
    // and the residue is exactly zero.
    EXPECT_EQ(out.outputs[1].real, std::vector<double>{0.0});
}

// Entries 0 and 2 of the table are the commands that sift until a stopping test is met.
INSTANTIATE_TEST_SUITE_P(Tested, TestedCommands, ::testing::Values(kCommands[0], kCommands[2]),
                         [](const auto &p) { return std::string(p.param.name); });

}  // namespace
