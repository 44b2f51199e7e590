// Arguments of hhtc, hhspectrumc and imf_significance through the simulated host: each bad
// argument gets its message, exactly, once, followed by the frame's
// printError of the same code; the first problem in reading order wins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emd_c.h"
#include "emd_host.hpp"
#include "host_args.h"

using namespace emdtest;

namespace {

// Two rows of 8 samples: an IMF and the residue.
Arg Imf() { return M(2, 8, {1, 0, -1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0, -1, 0}); }
// Same shape as Imf, so a T that fits one fits the other.
Arg ComplexImf() { return CM(2, 8); }

// One refused call. A row may hold more than one fault; message is then the one that has to be
// reported first.
struct BadCase {
    const char *what;
    const char *command;
    std::vector<Arg> args;
    const char *message;  // after "command: "
};

// Runs the table through one host with freshly pushed arguments for each row, then checks the
// text, its code, the printError that follows, and that no result was created or handed over.
TEST(HhtReaders, EachBadArgumentGetsItsMessage) {
    const char *const kT = "T must be either empty or a double precision real vector.\n";
    const char *const kImf = "IMF must be a double precision matrix, one row per IMF and the residue last.\n";
    const char *const kLength = "The rows of IMF and T must have the same length.\n";
    const char *const kOrder = "Values in T must be finite and strictly increasing.\n";
    const char *const kNbFreq = "NB_FREQ must be a positive integer.\n";
    const char *const kTogether = "FMIN and FMAX must be given together.\n";
    const char *const kMethod = "METHOD must be one of 'hilbert', 'nht', 'dq' and 'zc'.\n";
    const char *const kRealImf = "IMF must be a real double precision matrix, one row per IMF and the residue last.\n";
    const char *const kImfShape = "IMF must hold at least one IMF and the residue, of 3 samples or more.\n";
    const char *const kAlpha = "ALPHA must be a real number between 0 and 1, both excluded.\n";
    // Rows with two faults pin the order of the checks. In "length before NB_FREQ" T has 3 values
    // for 8 samples and NB_FREQ is 0: the length is reported. In "NB_FREQ before T order" T
    // repeats the value 1 and NB_FREQ is 0: NB_FREQ is reported. "T complex" has only 2 values,
    // yet gets the message on its type, so type comes before length. "NB_FREQ 2^31" is one more
    // than the largest 32-bit int.
    const BadCase cases[] = {
        {"T text", "hhtc", {Str(), Imf()}, kT},
        {"T complex", "hhtc", {C({0, 1}, {0, 0}), Imf()}, kT},
        {"T matrix", "hhtc", {M(2, 4), Imf()}, kT},
        {"IMF text", "hhtc", {E(), Str()}, kImf},
        {"IMF empty", "hhtc", {E(), E()}, kImf},
        {"IMF 3 by 0", "hhtc", {E(), M(3, 0)}, kImf},
        {"T shorter", "hhtc", {R(ramp(7)), Imf()}, kLength},
        {"T longer", "hhspectrumc", {R(ramp(9)), ComplexImf()}, kLength},
        {"T flat", "hhtc", {R({0, 1, 2, 3, 3, 5, 6, 7}), Imf()}, kOrder},
        {"T decreasing", "hhspectrumc", {R({7, 6, 5, 4, 3, 2, 1, 0}), Imf()}, kOrder},
        {"T NaN", "hhtc", {R({0, 1, 2, kNaN, 4, 5, 6, 7}), Imf()}, kOrder},
        {"T infinite", "hhtc", {R({0, 1, 2, 3, 4, 5, 6, kInf}), Imf()}, kOrder},
        {"NB_FREQ text", "hhspectrumc", {E(), Imf(), Str()}, kNbFreq},
        {"NB_FREQ 0", "hhspectrumc", {E(), Imf(), S(0)}, kNbFreq},
        {"NB_FREQ -4", "hhspectrumc", {E(), Imf(), S(-4)}, kNbFreq},
        {"NB_FREQ 2.5", "hhspectrumc", {E(), Imf(), S(2.5)}, kNbFreq},
        {"NB_FREQ NaN", "hhspectrumc", {E(), Imf(), S(kNaN)}, kNbFreq},
        {"NB_FREQ 2^31", "hhspectrumc", {E(), Imf(), S(2147483648.0)}, kNbFreq},
        {"NB_FREQ pair", "hhspectrumc", {E(), Imf(), R({8, 16})}, kNbFreq},
        {"FMIN alone", "hhspectrumc", {E(), Imf(), E(), S(0.1)}, kTogether},
        {"FMIN empty, FMAX given", "hhspectrumc", {E(), Imf(), E(), E(), S(0.4)}, kTogether},
        {"FMIN given, FMAX empty", "hhspectrumc", {E(), Imf(), E(), S(0.1), E()}, kTogether},
        {"FMIN text", "hhspectrumc", {E(), Imf(), E(), Str(), S(0.4)}, "FMIN must be a real number.\n"},
        {"FMIN pair", "hhspectrumc", {E(), Imf(), E(), R({0, 1}), S(0.4)}, "FMIN must be a real number.\n"},
        {"FMAX infinite", "hhspectrumc", {E(), Imf(), E(), S(0), S(kInf)}, "FMAX must be a real number.\n"},
        {"FMAX complex", "hhspectrumc", {E(), Imf(), E(), S(0), C({1}, {1})}, "FMAX must be a real number.\n"},
        {"FMIN = FMAX", "hhspectrumc", {E(), Imf(), E(), S(0.2), S(0.2)}, "FMIN must be lower than FMAX.\n"},
        {"FMIN > FMAX", "hhspectrumc", {E(), Imf(), E(), S(0.3), S(-0.2)}, "FMIN must be lower than FMAX.\n"},
        // Reading order: the options before the order of T.
        {"NB_FREQ before T order", "hhspectrumc", {R({0, 1, 1, 3, 4, 5, 6, 7}), Imf(), S(0)}, kNbFreq},
        {"length before NB_FREQ", "hhspectrumc", {R(ramp(3)), Imf(), S(0)}, kLength},
        // hhtc's METHOD, and imf_significance.
        {"METHOD unknown", "hhtc", {E(), Imf(), Str("hilbertt")}, kMethod},
        {"METHOD a number", "hhtc", {E(), Imf(), S(2)}, kMethod},
        {"METHOD too long", "hhtc", {E(), Imf(), Str(std::string(300, 'd'))}, kMethod},
        {"METHOD on 2 samples", "hhtc", {E(), M(2, 2), Str("dq")}, "METHOD needs rows of at least 3 samples.\n"},
        {"length before METHOD", "hhtc", {R(ramp(3)), Imf(), Str("zz")}, kLength},
        {"IMF complex", "imf_significance", {ComplexImf()}, kRealImf},
        {"IMF text", "imf_significance", {Str()}, kRealImf},
        {"IMF one row", "imf_significance", {M(1, 8)}, kImfShape},
        {"IMF 2 samples", "imf_significance", {M(2, 2)}, kImfShape},
        {"ALPHA 0", "imf_significance", {Imf(), S(0)}, kAlpha},
        {"ALPHA 1", "imf_significance", {Imf(), S(1)}, kAlpha},
        {"ALPHA NaN", "imf_significance", {Imf(), S(kNaN)}, kAlpha},
        {"ALPHA pair", "imf_significance", {Imf(), R({0.1, 0.2})}, kAlpha},
        {"IMF NaN", "imf_significance", {M(2, 4, {1, 0, kNaN, 0, 1, 0, 1, 0})}, "IMF must be finite.\n"},
        {"first IMF zero", "imf_significance", {M(2, 4, {0, 1, 0, 1, 0, 1, 0, 1})},
         "The first IMF has no energy to set the noise level.\n"},
    };
    emdh::Host host(emd_c_);
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the row before left in the host, so that this row's T or IMF is argument 1
        // again.
        emdh_reset();
        push(c.args);
        const emdh::Outcome out = host.run(c.command, 1);
        // Stops here when the count is wrong, since the next lines index errors[0].
        ASSERT_EQ(out.errors.size(), 1u);
        EXPECT_EQ(out.errors[0].code, 999);
        // The command's name is put in front, so a message shared by hhtc and hhspectrumc still
        // tells which of them refused.
        EXPECT_EQ(out.errors[0].text, std::string(c.command) + ": " + c.message);
        EXPECT_EQ(out.print_errors, std::vector<int>{999});
        // A refused call must end before it makes a result or hands one over.
        EXPECT_TRUE(out.created.empty());
        EXPECT_EQ(out.putlhsvar_calls, 0);
    }
}

// Covers the refusals that do not come from the value of an argument: a wrong number of arguments
// or results, and an error returned by a host operation.
TEST(HhtReaders, CountsAndFailingHostOperations) {
    emdh::Host host(emd_c_);
    // Four arguments where hhtc takes three at most. T and IMF are valid, so the count alone is at
    // fault.
    push({E(), Imf(), E(), E()});
    auto out = host.run("hhtc", 1);
    ASSERT_EQ(out.count_errors.size(), 1u);
    EXPECT_EQ(out.count_errors[0], "hhtc: Wrong number of input arguments: 2 to 3 expected.\n");
    // A count error has its own list in the outcome and is not followed by printError, unlike a
    // bad argument.
    EXPECT_TRUE(out.print_errors.empty());

    emdh_reset();
    push({E(), Imf()});
    // Four results are asked for, one more than hhspectrumc can give.
    out = host.run("hhspectrumc", 4);
    ASSERT_EQ(out.count_errors.size(), 1u);
    EXPECT_EQ(out.count_errors[0], "hhspectrumc: Wrong number of output arguments: 1 to 3 expected.\n");

    // A host failure goes to printError twice with its own code, and no Scierror.
    for (const char *operation : {"getVarAddressFromPosition", "getVarType", "getMatrixOfDouble"}) {
        SCOPED_TRACE(operation);
        emdh_reset();
        push({E(), Imf()});
        // Makes the second call of the operation fail with code 4. The first call goes through, so
        // the failure comes when part of the reading is already done.
        emdh_fail_operation(operation, 2, 4);
        out = host.run("hhtc", 2);
        EXPECT_TRUE(out.errors.empty()) << out.error();
        EXPECT_EQ(out.print_errors, (std::vector<int>{4, 4}));
        EXPECT_EQ(out.putlhsvar_calls, 0);
    }
    emdh_reset();
    push({E(), ComplexImf()});
    // A complex IMF is read by another operation than a real one. It is the only complex argument,
    // so the first call is the one to fail. Code 6 instead of 4 shows that the host's own code is
    // passed on, not a fixed one.
    emdh_fail_operation("getComplexMatrixOfDouble", 1, 6);
    out = host.run("hhspectrumc", 1);
    EXPECT_EQ(out.print_errors, (std::vector<int>{6, 6}));
}

}  // namespace
