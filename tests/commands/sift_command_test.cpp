// emd_sift through the simulated host: its calls against emdc, emdc_fix
// and the engine with the same options, and every refusal's message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bits.h"
#include "emd.h"
#include "emd_c.h"
#include "emd_host.hpp"
#include "host_args.h"
#include "signals.h"

namespace {

using namespace emdtest;

// One length serves the signal, the uneven instants and the index vector below, so a case is
// refused for its length only where it asks for another one, such as the ramp of kN - 1 instants.
const int kN = 400;

// Each call gets a host of its own. The arguments are pushed once the host exists and before the
// command runs, because run() itself takes only the command's name and the number of results asked
// for, two unless the caller says otherwise.
emdh::Outcome run(const char *command, const std::vector<Arg> &args, int lhs = 2) {
    emdh::Host host(emd_c_);
    push(args);
    return host.run(command, lhs);
}

// The engine's rows for the options, on the instants given, as the host
// lays them out: one row per IMF, column order.
std::vector<emdh::Matrix> engine(const std::vector<double> &t, const std::vector<double> &x,
                                 void (*set)(emd_options &)) {
    emd_options o;
    // The defaults go in first and set() then changes only the fields its case names. An option
    // left out of the command's arguments is thus compared with the engine's own default.
    emd_options_init(&o, EMD_STOPPING_TEST);
    set(o);
    emd_workspace *w = nullptr;
    emd_result r{};
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
    // returning matrices cannot do. A failure here is recorded and the code carries on.
    EXPECT_EQ(emd_workspace_create(&w, x.size(), EMD_REAL, 0, 0), EMD_OK);
    EXPECT_EQ(emd_decompose(w, t.data(), x.data(), &o, &r), EMD_OK);
    emdh::Matrix imf, it;
    imf.rows = r.rows;
    imf.cols = static_cast<int>(x.size());
    // The engine stores each row whole, sample after sample, while the host wants columns one
    // after the other, so samples are the outer loop. With 2 rows of 3 samples, the engine's
    // positions 0 1 2 3 4 5 are read in the order 0 3 1 4 2 5.
    for (std::size_t c = 0; c < x.size(); ++c)
        for (int k = 0; k < r.rows; ++k) imf.real.push_back(r.imfs[static_cast<std::size_t>(k) * x.size() + c]);
    it.rows = 1;
    // The last row has no iteration count, so 5 rows give a 1 by 4 matrix.
    it.cols = r.rows - 1;
    for (int k = 0; k + 1 < r.rows; ++k) it.real.push_back(r.iterations[k]);
    // Both matrices hold copies by now, so the result and the workspace can be released before
    // returning.
    emd_result_free(&r);
    emd_workspace_free(w);
    return {imf, it};
}

// The fatal assertions leave only this helper, not the test that called it, so a caller must not
// take the outputs to be present afterwards. Checking the number of outputs first keeps the
// indexing in the loop within bounds.
void expect_same(const emdh::Outcome &a, const std::vector<emdh::Matrix> &b, const std::string &what) {
    ASSERT_TRUE(a.clean()) << what << ": " << a.error();
    ASSERT_EQ(a.outputs.size(), b.size()) << what;
    for (std::size_t k = 0; k < b.size(); ++k) {
        EXPECT_EQ(a.outputs[k].rows, b[k].rows) << what << " result " << k + 1;
        EXPECT_EQ(a.outputs[k].cols, b[k].cols) << what << " result " << k + 1;
        EXPECT_TRUE(same_bits(a.outputs[k].real, b[k].real)) << what << " result " << k + 1;
    }
}

TEST(EmdSift, GivesTheRowsOfEmdcEmdcFixAndTheEngine) {
    const std::vector<double> x = standard_signal(kN);
    const std::vector<double> t = uneven_instants(kN, 7);
    // One case: the arguments given to emd_sift, then the command and positional arguments that
    // must yield the same results.
    struct Same {
        const char *what;
        std::vector<Arg> sift;
        const char *command;
        std::vector<Arg> args;
    };
    // Options are given in varying order, and 'iterations' even comes before the criterion it
    // depends on. A single stop value of 0.3 must equal the pair [0.3, 0.05], which pins the
    // default tolerance. In the last case 4e9 is above INT_MAX (2147483647) but below 4294967295,
    // so it must be accepted; the empty third argument of emdc_fix leaves its iteration count at
    // the default.
    const std::vector<Same> commands = {
        {"defaults", {E(), R(x)}, "emdc", {E(), R(x)}},
        {"uneven T", {R(t), R(x)}, "emdc", {R(t), R(x)}},
        {"threshold by name", {E(), R(x), Str("criterion"), Str("threshold"), Str("spline"), Str("natural")},
         "emdc", {E(), R(x)}},
        {"stop, nb_imfs", {E(), R(x), Str("nb_imfs"), S(3), Str("stop"), R({0.1, 0.2})},
         "emdc", {E(), R(x), R({0.1, 0.2}), S(3)}},
        {"one stop value", {R(t), R(x), Str("stop"), S(0.3)}, "emdc", {R(t), R(x), R({0.3, 0.05})}},
        {"fixed", {E(), R(x), Str("criterion"), Str("fixed"), Str("iterations"), S(4)},
         "emdc_fix", {E(), R(x), S(4)}},
        {"fixed, default count", {E(), R(x), Str("criterion"), Str("fixed")}, "emdc_fix", {E(), R(x)}},
        {"fixed, no sifting", {E(), R(x), Str("iterations"), S(0), Str("criterion"), Str("fixed")},
         "emdc_fix", {E(), R(x), S(0)}},
        {"fixed, nb_imfs past INT_MAX", {R(t), R(x), Str("criterion"), Str("fixed"), Str("nb_imfs"), S(4e9)},
         "emdc_fix", {R(t), R(x), E(), S(4e9)}},
    };
    for (const Same &c : commands) {
        const emdh::Outcome expected = run(c.command, c.args);
        // The reference call has to succeed first, otherwise its outputs would be no basis for a
        // comparison.
        ASSERT_TRUE(expected.clean()) << c.what;
        expect_same(run("emd_sift", c.sift), expected.outputs, c.what);
    }

    struct Engine {
        const char *what;
        std::vector<Arg> sift;
        // A plain function pointer, so the lambdas in the table can capture nothing and must write
        // their values out.
        void (*set)(emd_options &);
    };
    const std::vector<Engine> options = {
        {"pchip, cauchy", {E(), R(x), Str("spline"), Str("pchip"), Str("criterion"), Str("cauchy"), Str("sd"), S(0.1)},
         [](emd_options &o) {
             o.spline = EMD_SPLINE_PCHIP;
             o.criterion = EMD_CAUCHY;
             // The same literal as in the command's arguments, so both sides start from the
             // identical double.
             o.sd = 0.1;
         }},
        {"akima, s_number", {E(), R(x), Str("criterion"), Str("s_number"), Str("s_number"), S(2), Str("spline"),
                             Str("akima")},
         [](emd_options &o) {
             o.spline = EMD_SPLINE_AKIMA;
             o.criterion = EMD_S_NUMBER;
             o.s_number = 2;
         }},
        {"not-a-knot, max_iterations", {E(), R(x), Str("spline"), Str("not-a-knot"), Str("max_iterations"), S(3)},
         [](emd_options &o) {
             o.spline = EMD_SPLINE_NOT_A_KNOT;
             o.max_iterations = 3;
         }},
        {"cauchy's default sd", {E(), R(x), Str("criterion"), Str("cauchy")},
         [](emd_options &o) { o.criterion = EMD_CAUCHY; }},
    };
    // The engine is always handed explicit instants. The command receives an empty T in these
    // cases, so its rows match only if it stands for 0, 1, ..., kN - 1.
    std::vector<double> indices;
    for (int i = 0; i < kN; ++i) indices.push_back(i);
    for (const Engine &c : options) {
        const emdh::Outcome out = run("emd_sift", c.sift);
        expect_same(out, engine(indices, x, c.set), c.what);
        // The rows add up to X.
        for (int j = 0; j < kN && !out.outputs.empty(); ++j) {
            double sum = 0;
            for (int k = 0; k < out.outputs[0].rows; ++k) sum += out.outputs[0].at(k, j);
            // Adding the rows rounds, hence a tolerance instead of equality. The fatal form stops
            // at the first bad sample rather than reporting up to 400 of them.
            ASSERT_NEAR(sum, x[static_cast<std::size_t>(j)], 1e-9) << c.what << " sample " << j;
        }
    }
}

TEST(EmdSift, EveryBadArgumentHasItsMessageAndNoResult) {
    const std::vector<double> x = standard_signal(kN);
    std::vector<double> with_nan = x;
    // A single bad sample in an otherwise valid signal, so nothing else about X can cause the
    // refusal.
    with_nan[17] = kNaN;
    const Arg X = R(x);
    // The ending shared by both messages for an unknown name: the one that quotes the name, as for
    // 'Spline', and the one that gives only its position, as for the name of 40 letters.
    const std::string known =
        "the options are 'spline', 'criterion', 'stop', 'sd', 's_number', 'iterations', 'max_iterations' and "
        "'nb_imfs'.\n";
    struct Refusal {
        std::vector<Arg> args;
        std::string message;  // after "emd_sift: "
    };
    // Positions in the messages count T and X, so the first option name is argument 3 and the
    // second is argument 5. The bad 'sd' values come with the criterion 'cauchy', except in the
    // last case, where the value is reported although 'sd' does not fit the default criterion
    // either. Lower limits differ: 0 is refused for 'max_iterations', while 'iterations' accepts
    // it.
    const std::vector<Refusal> cases = {
        {{Str(), X}, "T must be either empty or a real vector.\n"},
        {{M(2, 2), X}, "T must be either empty or a real vector.\n"},
        {{E(), Str()}, "X must be a real row or column of at least one sample.\n"},
        {{E(), M(20, 2)}, "X must be a real row or column of at least one sample.\n"},
        {{E(), Z(50)}, "X must be real; cemdc and cemdc2 decompose a complex signal.\n"},
        {{E(), R(with_nan)}, "X holds a NaN or an infinite sample.\n"},
        {{R(ramp(kN - 1)), X}, "X and T must have the same length.\n"},
        {{E(), X, Str("spline")}, "the options come in pairs: a name, then its value.\n"},
        {{E(), X, S(1), S(2)}, "argument 3 must be the name of an option, a string.\n"},
        {{E(), X, Str("sd"), S(0.1), S(1), S(2)}, "argument 5 must be the name of an option, a string.\n"},
        {{E(), X, Str("Spline"), Str("pchip")}, "'Spline' is not an option; " + known},
        {{E(), X, Str(std::string(40, 'a')), S(1)}, "argument 3 names no option; " + known},
        {{E(), X, Str("spline"), Str("pchip"), Str("spline"), Str("akima")}, "'spline' is given twice.\n"},
        {{E(), X, Str("spline"), Str("cubic")},
         "'spline' must be one of 'natural', 'not-a-knot', 'pchip' and 'akima'.\n"},
        {{E(), X, Str("spline"), S(2)}, "'spline' must be one of 'natural', 'not-a-knot', 'pchip' and 'akima'.\n"},
        {{E(), X, Str("criterion"), Str("sd")},
         "'criterion' must be one of 'threshold', 'cauchy', 's_number' and 'fixed'.\n"},
        {{E(), X, Str("criterion"), Str("cauchy"), Str("sd"), S(-0.1)}, "'sd' must be a real number of at least 0.\n"},
        {{E(), X, Str("criterion"), Str("cauchy"), Str("sd"), S(kInf)}, "'sd' must be a real number of at least 0.\n"},
        {{E(), X, Str("criterion"), Str("cauchy"), Str("sd"), E()}, "'sd' must be a real number of at least 0.\n"},
        {{E(), X, Str("criterion"), Str("cauchy"), Str("sd"), R({0.1, 0.2})},
         "'sd' must be a real number of at least 0.\n"},
        {{E(), X, Str("criterion"), Str("cauchy"), Str("sd"), Str("0.1")},
         "'sd' must be a real number of at least 0.\n"},
        {{E(), X, Str("s_number"), S(1.5)}, "'s_number' must be a whole number from 1 to 2147483647.\n"},
        {{E(), X, Str("iterations"), S(-1)}, "'iterations' must be a whole number from 0 to 2147483647.\n"},
        {{E(), X, Str("max_iterations"), S(0)}, "'max_iterations' must be a whole number from 1 to 2147483647.\n"},
        {{E(), X, Str("nb_imfs"), S(kNaN)}, "'nb_imfs' must be a whole number from 0 to 4294967295.\n"},
        {{E(), X, Str("stop"), R({0.1, 0.1, 0.1})}, "'stop' must be a threshold, or [threshold, tolerance].\n"},
        {{E(), X, Str("stop"), E()}, "'stop' must be a threshold, or [threshold, tolerance].\n"},
        {{E(), X, Str("stop"), S(1)},
         "the threshold of 'stop' must be a real number between 0 and 1, both excluded.\n"},
        {{E(), X, Str("stop"), R({0.1, kNaN})}, "the tolerance of 'stop' must be a real number in [0, 1).\n"},
        {{E(), X, Str("sd"), S(0.1)}, "'sd' applies to the criterion 'cauchy', not to 'threshold'.\n"},
        {{E(), X, Str("iterations"), S(5), Str("criterion"), Str("cauchy")},
         "'iterations' applies to the criterion 'fixed', not to 'cauchy'.\n"},
        {{E(), X, Str("criterion"), Str("fixed"), Str("stop"), S(0.1)},
         "'stop' applies to the criterion 'threshold', not to 'fixed'.\n"},
        {{E(), X, Str("s_number"), S(3), Str("criterion"), Str("cauchy")},
         "'s_number' applies to the criterion 's_number', not to 'cauchy'.\n"},
        {{R(std::vector<double>(kN, 1.0)), X}, "Values in T must be finite and strictly increasing.\n"},
        // The first problem is the one reported: a bad value before an option of another criterion.
        {{E(), X, Str("sd"), S(-1), Str("nb_imfs"), S(-1)}, "'sd' must be a real number of at least 0.\n"},
    };
    for (const Refusal &c : cases) {
        const emdh::Outcome out = run("emd_sift", c.args);
        // Fatal, since the next line reads errors[0]; it also demands that a refusal be reported
        // exactly once.
        ASSERT_EQ(out.errors.size(), 1u) << c.message;
        // The extra parentheses keep the macro from splitting the braced initializer at its comma.
        EXPECT_EQ(out.errors[0], (emdh::Message{999, "emd_sift: " + c.message}));
        // Checked apart from the outputs: a refused call must not even have created a variable,
        // whether or not it would have been returned.
        EXPECT_TRUE(out.created.empty()) << c.message;
        EXPECT_TRUE(out.outputs.empty()) << c.message;
    }
}

}  // namespace
