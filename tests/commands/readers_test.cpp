// The four argument readers, called as the command frame calls them, on
// arguments pushed on the simulated host: every message for its condition,
// the defaults, and who owns what.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "emd_c.h"
#include "emd_host.hpp"
#include "host_args.h"

using namespace emdtest;

namespace {

// Two choices make four readers: real or complex signal, and a stopping threshold or a fixed
// number of iterations (the names in _fix).
enum class Reader { emdc, emdc_fix, cemdc, cemdc_fix };

const char *name_of(Reader r) {
    switch (r) {
        case Reader::emdc: return "get_input";
        case Reader::emdc_fix: return "get_input_fix";
        case Reader::cemdc: return "c_get_input";
        case Reader::cemdc_fix: return "c_get_input_fix";
    }
    // Reached only for a value outside the enum. The switch has no default, so a compiler can warn
    // when a new reader is not handled.
    return "";
}

// Everything a read produced, the record's arrays already released.
struct Read {
    // The iErr left by the reader: 0 for success, 999 for a refused argument.
    int code = 0;
    emdh::Outcome outcome;
    // Fields that a reader does not use say nothing about it: nbphases, for one, keeps its 0 for
    // the real readers.
    int n = 0, nb_imfs = 0, nb_iterations = 0, t_generated = 0, nbphases = 0;
    double threshold = 0, tolerance = 0;
    std::vector<double> t;
    std::vector<double> x_re, x_im;
};

// Pushes the arguments, calls the chosen reader, copies what it returned into vectors and frees
// the originals, then collects what the host recorded. Callers can look at the result without
// owning anything.
Read read(Reader reader, const std::vector<Arg> &args) {
    emdh_reset();
    push(args);
    SciErr err{};
    // A value that no test expects, so a reader that forgot to write iErr would fail both the
    // success and the refusal checks.
    err.iErr = -12345;  // the reader must set it
    Read r;
    const int nb_args = static_cast<int>(args.size());
    // Copies the instants and frees the reader's array in one step; std::free accepts a null
    // pointer, so only the copy needs the test.
    auto take = [&r](int n, double *t) {
        if (t != nullptr) r.t.assign(t, t + n);
        std::free(t);
    };
    if (reader == Reader::emdc || reader == Reader::emdc_fix) {
        emd_input in = reader == Reader::emdc ? get_input(nullptr, nb_args, &err) : get_input_fix(nullptr, nb_args, &err);
        r.code = err.iErr;
        // The arrays are touched only after a success. A refused read hands over none, so n, t and
        // x are not used then.
        if (r.code == 0) {
            r.n = in.n;
            take(in.n, in.t);
            r.x_re.assign(in.x, in.x + in.n);
            std::free(in.x);
        }
        // Plain numbers can be copied whatever the code was; the tests look at them only after a
        // success.
        r.nb_imfs = in.nb_imfs;
        r.nb_iterations = in.nb_iterations;
        r.t_generated = in.t_generated;
        r.threshold = in.threshold;
        r.tolerance = in.tolerance;
    } else {
        c_emd_input in =
            reader == Reader::cemdc ? c_get_input(nullptr, nb_args, &err) : c_get_input_fix(nullptr, nb_args, &err);
        r.code = err.iErr;
        if (r.code == 0) {
            r.n = in.n;
            take(in.n, in.t);
            // Splits the samples into two vectors, the form in which the pushed argument keeps
            // them, so that the two can be compared directly.
            for (int i = 0; i < in.n; ++i) {
                r.x_re.push_back(in.x[i].re);
                r.x_im.push_back(in.x[i].im);
            }
            std::free(in.x);
        }
        r.nb_imfs = in.nb_imfs;
        r.nb_iterations = in.nb_iterations;
        r.t_generated = in.t_generated;
        r.nbphases = in.nbphases;
        r.threshold = in.threshold;
        r.tolerance = in.tolerance;
    }
    r.outcome = emdh::collect();
    return r;
}

// Must stay above the suites that use it: objects of one source file are initialised in the order
// of their definitions, and the case lists copy X10 and T10.
std::vector<double> X10 = ramp(10);

// A valid signal of 10 samples of the kind the reader wants, for tests that run over the four
// readers.
Arg X(Reader r) { return r == Reader::emdc || r == Reader::emdc_fix ? R(X10) : Z(10); }

// A call that must be refused, with the full text of the one message it must give.
struct MessageCase {
    const char *what;
    Reader reader;
    std::vector<Arg> args;
    const char *message;
};
// GoogleTest finds this by the type of its argument, so it has to be in the namespace of
// MessageCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const MessageCase &c, std::ostream *os) { *os << name_of(c.reader) << ": " << c.what; }

class ReaderMessages : public ::testing::TestWithParam<MessageCase> {};

// Runs once for each row of real_cases and complex_cases. The position of the message among the
// checks matters as much as its text, since some rows hold two faults.
TEST_P(ReaderMessages, RejectsWithTheExactMessage) {
    const MessageCase &c = GetParam();
    // The readers are called as plain functions here, so no command stands behind the host.
    emdh_set_gateway(nullptr);
    Read r = read(c.reader, c.args);
    EXPECT_EQ(r.code, 999) << name_of(c.reader) << ": " << c.what;
    // Ends the case if there is no message or more than one; errors[0] is read below.
    ASSERT_EQ(r.outcome.errors.size(), 1u) << name_of(c.reader) << ": " << c.what;
    EXPECT_EQ(r.outcome.errors[0].code, 999);
    EXPECT_EQ(r.outcome.errors[0].text, c.message) << name_of(c.reader) << ": " << c.what;
    EXPECT_TRUE(r.outcome.print_errors.empty()) << "a rejection is reported once, through Scierror";
}

// Starts at 0, like the instants a reader generates when T is empty, so it also serves as the
// expected value there.
const std::vector<double> T10 = ramp(10, 0.0);
// These texts are compared character by character, so leading and double spaces, full stops and
// line ends are part of them. This one answers a T of the wrong type in three readers;
// get_input_fix uses kT for that.
const char *kTSpace = " T must be either empty or a double precision real vector.\n";
// Used by the four readers for a T of the wrong shape, such as 2-by-5 or 0-by-3.
const char *kT = "T must be either empty or a double precision real vector.\n";
const char *kXReal = "X must be  a double precision real vector.\n";
// For a real X of the wrong shape or with no sample; kXReal is for the wrong type. The complex
// pair below is divided the same way.
const char *kXRealShape = "X must be  a double precision real vector..\n";
const char *kXComplex = "X must be a double precision complex vector.\n";
const char *kXComplexShape = "X must be  a double precision complex vector..\n";
const char *kLength = "X and T must have the same length.\n";
const char *kStop = "STOP must be a real vector of 1 or 2 elements.\n";
const char *kThrPos = "threshold must be a positive number";
const char *kThrLow = "threshold should be lower than 1";
const char *kTol = "tolerance must be a real number in [O,1]";
const char *kImfs = "NB_IMFS must be a positive integer.\n";
// For a single number that is out of range, not whole or NaN. kImfs is for an argument that is not
// one real number at all. The iteration and NBPHASES texts follow the same split.
const char *kImfsValue = "NB_IMFS must be a positive integer";
const char *kIter = "The number of iterations must be a positive integer.\n";
const char *kIterValue = "The number of iterations must be a positive integer";
// Used by c_get_input_fix for more than one value; get_input_fix answers the same argument with
// kIter.
const char *kIterMany = "The number of iterations must be a positive integer..\n";
const char *kPhases = "NBPHASES must be a positive integer.\n";
const char *kPhasesValue = "NBPHASES must be a positive integer";
// Also the answer for two equal instants, for NaN and for an infinite first or last instant.
const char *kOrder = "Values in T must be non decreasing";

// T with its first instant -Inf, or its last +Inf: ordered, but no instant.
std::vector<double> ends_infinite(bool first) {
    // Comparing neighbours would let these through, as -Inf is below and +Inf above any finite
    // number. Only a test that the ends are finite refuses them.
    std::vector<double> t = T10;
    if (first)
        t.front() = -kInf;
    else
        t.back() = kInf;
    return t;
}

std::vector<MessageCase> real_cases() {
    // E1 is the reader with a threshold, F the one with fixed iterations. The digit is there
    // because a variable E would hide the helper of that name used in the list.
    const Reader E1 = Reader::emdc, F = Reader::emdc_fix;
    std::vector<double> tied = T10;
    // One repeated value in an otherwise good T: the smallest break of a strict order.
    tied[5] = tied[4];
    std::vector<double> with_nan = T10;
    // Comparisons with NaN are false, so a check that looks for a decrease would miss it; the
    // check must ask for a true increase.
    with_nan[3] = kNaN;
    std::vector<double> complex_t_im(10, 1.0);
    // get_input treats a lone number after X in two ways. As the last of three arguments, a whole
    // number such as 3 is NB_IMFS, see value_cases. With a fourth argument 3 is a threshold and is
    // refused as too high, and so are 1.5, 3e9 and +Inf even in last place. Rows with two faults
    // show that the length is checked before STOP, and the options before the order of T.
    return {
        {"T not a matrix of doubles", E1, {Str(), R(X10)}, kTSpace},
        {"T not a matrix of doubles", F, {Str(), R(X10)}, kT},
        {"T complex", E1, {C(T10, complex_t_im), R(X10)}, kTSpace},
        {"T complex", F, {C(T10, complex_t_im), R(X10)}, kT},
        {"T a 2-by-5 matrix", E1, {M(2, 5, T10), R(X10)}, kT},
        {"T a 2-by-5 matrix", F, {M(2, 5, T10), R(X10)}, kT},
        {"T 0-by-3 is no empty T", E1, {M(0, 3), R(X10)}, kT},
        {"T 3-by-0 is no empty T", F, {M(3, 0), R(X10)}, kT},
        {"X not a matrix of doubles", E1, {E(), Str()}, kXReal},
        {"X complex", E1, {E(), C(X10, X10)}, kXReal},
        {"X complex", F, {E(), C(X10, X10)}, kXReal},
        {"X a 2-by-3 matrix", E1, {E(), M(2, 3)}, kXRealShape},
        {"X empty", F, {E(), E()}, kXRealShape},
        {"X 0-by-1", E1, {E(), M(0, 1)}, kXRealShape},
        {"X 1-by-0", F, {E(), M(1, 0)}, kXRealShape},
        {"T one sample short", E1, {R(ramp(9)), R(X10)}, kLength},
        {"T one sample short, bad STOP after it", E1, {R(ramp(9)), R(X10), S(7)}, kLength},
        {"STOP not a matrix of doubles", E1, {E(), R(X10), Str()}, kStop},
        {"STOP complex", E1, {E(), R(X10), C({0.1}, {0.1})}, kStop},
        {"STOP of 3 values", E1, {E(), R(X10), R({0.1, 0.1, 0.1})}, kStop},
        {"STOP 0", E1, {E(), R(X10), S(0)}, kThrPos},
        {"STOP -Inf", E1, {E(), R(X10), S(-kInf)}, kThrPos},
        {"STOP 1 before NB_IMFS", E1, {E(), R(X10), S(1), E()}, kThrLow},
        {"STOP 1.5", E1, {E(), R(X10), S(1.5)}, kThrLow},
        {"STOP 3 before NB_IMFS", E1, {E(), R(X10), S(3), S(0)}, kThrLow},
        {"STOP 3e9 is no NB_IMFS", E1, {E(), R(X10), S(3e9)}, kThrLow},
        {"STOP +Inf is no NB_IMFS", E1, {E(), R(X10), S(kInf)}, kThrLow},
        {"STOP [0.1 1]", E1, {E(), R(X10), R({0.1, 1})}, kTol},
        {"STOP [0.1 -0.1]", E1, {E(), R(X10), R({0.1, -0.1})}, kTol},
        {"NB_IMFS 2.5", E1, {E(), R(X10), E(), S(2.5)}, kImfsValue},
        {"NB_IMFS -1", F, {E(), R(X10), E(), S(-1)}, kImfsValue},
        {"NB_IMFS NaN", E1, {E(), R(X10), S(0.05), S(kNaN)}, kImfsValue},
        {"NB_IMFS Inf", E1, {E(), R(X10), E(), S(kInf)}, kImfsValue},
        {"NB_IMFS 2^32", F, {E(), R(X10), E(), S(4294967296.0)}, kImfsValue},
        {"NB_IMFS 1e300", E1, {E(), R(X10), E(), S(1e300)}, kImfsValue},
        {"NB_IMFS [1 2]", E1, {E(), R(X10), E(), R({1, 2})}, kImfs},
        {"NB_IMFS a string", F, {E(), R(X10), E(), Str()}, kImfs},
        {"NB_IMFS complex", E1, {E(), R(X10), E(), C({1}, {1})}, kImfs},
        {"iterations 2.5", F, {E(), R(X10), S(2.5)}, kIterValue},
        {"iterations NaN", F, {E(), R(X10), S(kNaN)}, kIterValue},
        {"iterations -Inf", F, {E(), R(X10), S(-kInf)}, kIterValue},
        {"iterations 3e9", F, {E(), R(X10), S(3e9)}, kIterValue},
        {"iterations [10 20]", F, {E(), R(X10), R({10, 20})}, kIter},
        {"iterations a string", F, {E(), R(X10), Str()}, kIter},
        {"iterations complex", F, {E(), R(X10), C({10}, {1})}, kIter},
        {"STOP NaN", E1, {E(), R(X10), S(kNaN)}, kThrPos},
        {"STOP [0.05 NaN]", E1, {E(), R(X10), R({0.05, kNaN})}, kTol},
        {"two equal instants", E1, {R(tied), R(X10)}, kOrder},
        {"an instant NaN", F, {R(with_nan), R(X10)}, kOrder},
        {"the last instant +Inf", E1, {R(ends_infinite(false)), R(X10)}, kOrder},
        {"the first instant -Inf", F, {R(ends_infinite(true)), R(X10)}, kOrder},
        {"bad NB_IMFS before unordered T", E1, {R(tied), R(X10), E(), S(2.5)}, kImfsValue},
        {"bad STOP before unordered T", E1, {R(tied), R(X10), S(1.5)}, kThrLow},
    };
}

std::vector<MessageCase> complex_cases() {
    // C1 is the complex reader with a threshold, F the one with fixed iterations.
    const Reader C1 = Reader::cemdc, F = Reader::cemdc_fix;
    std::vector<double> tied = T10;
    tied[5] = tied[4];
    // c_get_input_fix puts the refused count in front of its message, cut to a whole number: 2.5
    // gives 2 and -2.5 gives -2. Where the value does not fit, as with NaN, Inf, 5e9 or -3e9, it
    // shows 0. Unlike get_input, c_get_input takes a lone 3 as a threshold and refuses it.
    return {
        {"T not a matrix of doubles", C1, {Str(), Z(10)}, kTSpace},
        {"T not a matrix of doubles", F, {Str(), Z(10)}, kTSpace},
        {"T complex", C1, {C(T10, T10), Z(10)}, kTSpace},
        {"T a 2-by-5 matrix", F, {M(2, 5, T10), Z(10)}, kT},
        {"T 0-by-3 is no empty T", C1, {M(0, 3), Z(10)}, kT},
        {"X real", C1, {E(), R(X10)}, kXComplex},
        {"X a string", F, {E(), Str()}, kXComplex},
        {"X a 2-by-3 complex matrix", C1, {E(), CM(2, 3)}, kXComplexShape},
        {"X a 0-by-1 complex matrix", F, {E(), CM(0, 1)}, kXComplexShape},
        {"T one sample short", F, {R(ramp(9)), Z(10), S(2.5)}, kLength},
        {"STOP of 3 values", C1, {E(), Z(10), R({0.1, 0.1, 0.1})}, kStop},
        {"STOP complex", C1, {E(), Z(10), C({0.1}, {0})}, kStop},
        {"STOP [1]", C1, {E(), Z(10), S(1)}, kThrLow},
        {"STOP 3 is a threshold", C1, {E(), Z(10), S(3)}, kThrLow},
        {"STOP [0]", C1, {E(), Z(10), S(0)}, kThrPos},
        {"STOP [0.1 1]", C1, {E(), Z(10), R({0.1, 1})}, kTol},
        {"STOP [NaN 0.05]", C1, {E(), Z(10), R({kNaN, 0.05})}, kThrPos},
        {"the last instant +Inf", C1, {R(ends_infinite(false)), Z(10)}, kOrder},
        {"the first instant -Inf", F, {R(ends_infinite(true)), Z(10)}, kOrder},
        {"iterations 2.5", F, {E(), Z(10), S(2.5)}, "2: The number of iterations must be a positive integer\n"},
        {"iterations -2.5", F, {E(), Z(10), S(-2.5)}, "-2: The number of iterations must be a positive integer\n"},
        {"iterations -3", F, {E(), Z(10), S(-3)}, "-3: The number of iterations must be a positive integer\n"},
        {"iterations NaN", F, {E(), Z(10), S(kNaN)}, "0: The number of iterations must be a positive integer\n"},
        {"iterations Inf", F, {E(), Z(10), S(kInf)}, "0: The number of iterations must be a positive integer\n"},
        {"iterations 5e9", F, {E(), Z(10), S(5e9)}, "0: The number of iterations must be a positive integer\n"},
        {"iterations -3e9", F, {E(), Z(10), S(-3e9)}, "0: The number of iterations must be a positive integer\n"},
        {"iterations [10 20]", F, {E(), Z(10), R({10, 20})}, kIterMany},
        {"iterations a string", F, {E(), Z(10), Str()}, kIter},
        {"iterations complex", F, {E(), Z(10), C({3}, {1})}, kIter},
        {"NB_IMFS 2.5", C1, {E(), Z(10), E(), S(2.5)}, kImfsValue},
        {"NB_IMFS -1", F, {E(), Z(10), E(), S(-1)}, kImfsValue},
        {"NB_IMFS NaN", C1, {E(), Z(10), E(), S(kNaN)}, kImfsValue},
        {"NB_IMFS [1 2]", C1, {E(), Z(10), E(), R({1, 2})}, kImfs},
        {"NB_IMFS complex", F, {E(), Z(10), E(), C({1}, {1})}, kImfs},
        {"NBPHASES 0", C1, {E(), Z(10), E(), E(), S(0)}, kPhasesValue},
        {"NBPHASES -3", F, {E(), Z(10), E(), E(), S(-3)}, kPhasesValue},
        {"NBPHASES 2.5", C1, {E(), Z(10), E(), E(), S(2.5)}, kPhasesValue},
        {"NBPHASES NaN", C1, {E(), Z(10), E(), E(), S(kNaN)}, kPhasesValue},
        {"NBPHASES 2^31", F, {E(), Z(10), E(), E(), S(2147483648.0)}, kPhasesValue},
        {"NBPHASES [1 2]", C1, {E(), Z(10), E(), E(), R({1, 2})}, kPhases},
        {"NBPHASES a string", F, {E(), Z(10), E(), E(), Str()}, kPhases},
        {"NBPHASES complex", C1, {E(), Z(10), E(), E(), C({4}, {1})}, kPhases},
        {"two equal instants", F, {R(tied), Z(10)}, kOrder},
        {"bad NB_IMFS before unordered T", C1, {R(tied), Z(10), E(), S(2.5)}, kImfsValue},
        {"bad NBPHASES before unordered T", F, {R(tied), Z(10), E(), E(), S(0)}, kPhasesValue},
    };
}

// The two lists share one test body. The prefixes Real and Complex keep their instances apart and
// must differ within the suite.
INSTANTIATE_TEST_SUITE_P(Real, ReaderMessages, ::testing::ValuesIn(real_cases()));
INSTANTIATE_TEST_SUITE_P(Complex, ReaderMessages, ::testing::ValuesIn(complex_cases()));

// What a successful read holds.
struct ValueCase {
    // Shown in the trace only; several rows are called "defaults" and are told apart by the reader
    // that PrintTo writes before it.
    const char *what;
    Reader reader;
    std::vector<Arg> args;
    // 0 means no limit, which is also the default; INT_MAX stands for numbers too large to matter.
    int nb_imfs;
    // Each expected value counts only for the readers named beside it. The rows write 0 where a
    // value does not apply, and the test does not compare it.
    double threshold;   // the stop readers
    double tolerance;
    int nb_iterations;  // the fixed readers
    int nbphases;       // the complex readers
};
// A separate overload is needed, as GoogleTest looks for one that takes this very type.
void PrintTo(const ValueCase &c, std::ostream *os) { *os << name_of(c.reader) << ": " << c.what; }

class ReaderValues : public ::testing::TestWithParam<ValueCase> {};

// Compares only the fields that the reader fills: iterations for the fixed readers, threshold and
// tolerance for the others, phases for the complex ones.
TEST_P(ReaderValues, HoldsTheArgumentsAndDefaults) {
    const ValueCase &c = GetParam();
    Read r = read(c.reader, c.args);
    // The text of a refusal is added to the failure, which tells at once which check turned a good
    // argument down.
    ASSERT_EQ(r.code, 0) << c.what << ": " << r.outcome.error();
    EXPECT_TRUE(r.outcome.clean()) << c.what;
    // Holds for the whole list, as each row passes X10 or a complex signal of 10 samples.
    EXPECT_EQ(r.n, 10);
    EXPECT_EQ(r.nb_imfs, c.nb_imfs) << c.what;
    const bool fixed = c.reader == Reader::emdc_fix || c.reader == Reader::cemdc_fix;
    const bool complex = c.reader == Reader::cemdc || c.reader == Reader::cemdc_fix;
    if (fixed) {
        EXPECT_EQ(r.nb_iterations, c.nb_iterations) << c.what;
    } else if (std::isnan(c.threshold)) {
        EXPECT_TRUE(std::isnan(r.threshold)) << c.what;
    } else {
        // Exact comparison works, since the expected number is the same literal that was pushed or
        // the default 0.05.
        EXPECT_EQ(r.threshold, c.threshold) << c.what;
        EXPECT_EQ(r.tolerance, c.tolerance) << c.what;
    }
    if (complex) EXPECT_EQ(r.nbphases, c.nbphases) << c.what;
}

std::vector<ValueCase> value_cases() {
    const Reader E1 = Reader::emdc, F = Reader::emdc_fix, C1 = Reader::cemdc, CF = Reader::cemdc_fix;
    // Limits worth knowing: NB_IMFS is accepted up to 4294967295 and cut to INT_MAX, while 2^32 is
    // refused above. Complex iterations of 3e9 are cut likewise, but get_input_fix refuses that
    // number and keeps -3. An option with no element, such as 0-by-5, means the default, whereas T
    // of 0-by-3 is an error. In "NBPHASES 16" the last three arguments are 5 iterations, 2 IMFs
    // and 16 phases.
    return {
        {"defaults", E1, {E(), R(X10)}, 0, 0.05, 0.05, 0, 0},
        {"defaults", F, {E(), R(X10)}, 0, 0, 0, 10, 0},
        {"defaults", C1, {E(), Z(10)}, 0, 0.05, 0.05, 0, 4},
        {"defaults", CF, {E(), Z(10)}, 0, 0, 0, 10, 4},
        {"STOP 3 as the last of three is NB_IMFS", E1, {E(), R(X10), S(3)}, 3, 0.05, 0.05, 0, 0},
        {"STOP 2147483647 as NB_IMFS", E1, {E(), R(X10), S(2147483647.0)}, INT_MAX, 0.05, 0.05, 0, 0},
        {"STOP 0.1", E1, {E(), R(X10), S(0.1)}, 0, 0.1, 0.05, 0, 0},
        {"STOP [0.1 0.2]", E1, {E(), R(X10), R({0.1, 0.2})}, 0, 0.1, 0.2, 0, 0},
        {"STOP 2-by-2 takes its first two values", E1, {E(), R(X10), M(2, 2, {0.2, 0.3, 0.9, 0.9})}, 0, 0.2, 0.3, 0, 0},
        {"STOP empty", E1, {E(), R(X10), E()}, 0, 0.05, 0.05, 0, 0},
        {"STOP 0-by-2 has no element", E1, {E(), R(X10), M(0, 2)}, 0, 0.05, 0.05, 0, 0},
        {"STOP 0-by-5 has no element", C1, {E(), Z(10), M(0, 5)}, 0, 0.05, 0.05, 0, 4},
        {"NB_IMFS 0 means no limit", E1, {E(), R(X10), E(), S(0)}, 0, 0.05, 0.05, 0, 0},
        {"NB_IMFS empty keeps STOP's", E1, {E(), R(X10), S(0.2), E()}, 0, 0.2, 0.05, 0, 0},
        {"NB_IMFS 3e9: no practical limit", E1, {E(), R(X10), E(), S(3e9)}, INT_MAX, 0.05, 0.05, 0, 0},
        {"NB_IMFS 4294967295", F, {E(), R(X10), E(), S(4294967295.0)}, INT_MAX, 0, 0, 10, 0},
        {"NB_IMFS 0-by-3", F, {E(), R(X10), E(), M(0, 3)}, 0, 0, 0, 10, 0},
        {"iterations -3 are kept", F, {E(), R(X10), S(-3)}, 0, 0, 0, -3, 0},
        {"iterations 0", F, {E(), R(X10), S(0)}, 0, 0, 0, 0, 0},
        {"iterations empty", F, {E(), R(X10), E()}, 0, 0, 0, 10, 0},
        {"STOP 3 is a threshold only for emdc", C1, {E(), Z(10), S(0.3)}, 0, 0.3, 0.05, 0, 4},
        {"complex iterations 0", CF, {E(), Z(10), S(0)}, 0, 0, 0, 0, 4},
        {"complex iterations 3e9: no practical limit", CF, {E(), Z(10), S(3e9)}, 0, 0, 0, INT_MAX, 4},
        {"complex NB_IMFS 4294967295", C1, {E(), Z(10), E(), S(4294967295.0)}, INT_MAX, 0.05, 0.05, 0, 4},
        {"NBPHASES 16", CF, {E(), Z(10), S(5), S(2), S(16)}, 2, 0, 0, 5, 16},
        {"NBPHASES empty", C1, {E(), Z(10), E(), E(), E()}, 0, 0.05, 0.05, 0, 4},
    };
}

INSTANTIATE_TEST_SUITE_P(All, ReaderValues, ::testing::ValuesIn(value_cases()));

// For the four readers: an empty T gives generated instants, a given T is copied unchanged, and
// t_generated tells which of the two happened.
TEST(Readers, GenerateOrCopyTheInstantsAndCopyTheSignal) {
    for (Reader reader : {Reader::emdc, Reader::emdc_fix, Reader::cemdc, Reader::cemdc_fix}) {
        Read generated = read(reader, {E(), X(reader)});
        ASSERT_EQ(generated.code, 0) << name_of(reader);
        EXPECT_EQ(generated.t_generated, 1);
        // With no T the 10 instants are those of T10, counted from 0.
        EXPECT_EQ(generated.t, T10);

        // A T column with an X row, and instants of any spacing.
        std::vector<double> t = {-5, -4.5, 0, 1e-3, 2, 3, 10, 11, 11.5, 1e9};
        // T is a column and X a row; only their lengths must agree, not their directions. Steps
        // run from a thousandth to nearly 1e9, so no even spacing may be assumed.
        Read given = read(reader, {M(10, 1, t), X(reader)});
        ASSERT_EQ(given.code, 0) << name_of(reader);
        EXPECT_EQ(given.t_generated, 0);
        EXPECT_EQ(given.t, t);
        EXPECT_EQ(given.x_re, X(reader).re);
        // For the real readers both sides are empty, which shows that no imaginary part was made
        // up.
        EXPECT_EQ(given.x_im, X(reader).im);
    }
}

// One sample is the shortest signal accepted. Its T has no neighbour to be compared with, so the
// order check must pass, and the value 4 must be kept rather than replaced by a generated instant.
TEST(Readers, ASingleSamplePasses) {
    Read r = read(Reader::emdc, {S(4), S(7)});
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.n, 1);
    EXPECT_EQ(r.t, std::vector<double>{4});
}

TEST(Readers, WithTwoArgumentsPositionsThreeAndFourAreNotRead) {
    // A third value on the stack is ignored when the count says two.
    emdh_reset();
    // The third argument would be refused as STOP if it were read, so a success proves that it was
    // not.
    push({E(), R(X10), Str()});
    SciErr err{};
    // Called directly because read() passes the number of pushed arguments, and here the count
    // must be smaller than that.
    emd_input in = get_input(nullptr, 2, &err);
    EXPECT_EQ(err.iErr, 0);
    // Without read() the arrays have to be freed here.
    std::free(in.t);
    std::free(in.x);
}

// A failing host operation is reported with printError and leaves the
// host's code; nothing the reader made survives it.
struct HostFailureCase {
    // One host operation made to fail during one reader's run.
    Reader reader;
    const char *operation;
    // Which call of the operation fails, counted from 1. The calls follow the arguments, so for
    // the address and the type this is also the argument's position.
    int nth;
};
void PrintTo(const HostFailureCase &c, std::ostream *os) { *os << name_of(c.reader) << ": " << c.operation << " #" << c.nth; }

class ReaderHostFailures : public ::testing::TestWithParam<HostFailureCase> {};

// Makes one call fail with code 4 and checks that the reader stops, passes that code on and
// reports it once through printError, with no message of its own.
TEST_P(ReaderHostFailures, ReportThroughPrintErrorWithTheHostsCode) {
    const HostFailureCase &c = GetParam();
    emdh_reset();
    emdh_fail_operation(c.operation, c.nth, 4);
    const bool real = c.reader == Reader::emdc || c.reader == Reader::emdc_fix;
    const bool fixed = c.reader == Reader::emdc_fix || c.reader == Reader::cemdc_fix;
    // Arguments must be valid and not empty, so that reading goes on until the chosen call. The
    // third is 3 iterations for the fixed readers and a threshold of 0.1 for the others, where 3
    // would be refused.
    push({E(), real ? R(X10) : Z(10), S(fixed ? 3 : 0.1), S(2), S(3)});
    SciErr err{};
    // Five arguments are pushed in both cases, but the real readers know no NBPHASES and are told
    // of four.
    const int nb_args = real ? 4 : 5;
    // The returned record is dropped on purpose: the failed read owns nothing that would need
    // freeing.
    if (real) {
        (c.reader == Reader::emdc ? get_input : get_input_fix)(nullptr, nb_args, &err);
    } else {
        (c.reader == Reader::cemdc ? c_get_input : c_get_input_fix)(nullptr, nb_args, &err);
    }
    emdh::Outcome o = emdh::collect();
    EXPECT_EQ(err.iErr, 4) << c.operation << " #" << c.nth;
    EXPECT_TRUE(o.errors.empty());
    // One report here, from the reader itself. Through a whole command the same kind of failure
    // shows up twice.
    EXPECT_EQ(o.print_errors, std::vector<int>{4});
}

// Makes one case for each call of a host operation that a full argument list leads to: 12 for a
// real reader (4 addresses, 4 types, 4 matrices) and 15 for a complex one (5, 5, 4 and the complex
// matrix), 54 in total.
std::vector<HostFailureCase> host_failure_cases() {
    std::vector<HostFailureCase> cases;
    for (Reader r : {Reader::emdc, Reader::emdc_fix, Reader::cemdc, Reader::cemdc_fix}) {
        const bool real = r == Reader::emdc || r == Reader::emdc_fix;
        // Number of arguments of the longest call; it must agree with nb_args in the test, or a
        // case would wait for a call that does not come.
        const int positions = real ? 4 : 5;
        for (int nth = 1; nth <= positions; ++nth) {
            cases.push_back({r, "getVarAddressFromPosition", nth});
            cases.push_back({r, "getVarType", nth});
        }
        // T and every later argument are read as real matrices; X as complex in the complex readers.
        for (int nth = 1; nth <= (real ? positions : positions - 1); ++nth) cases.push_back({r, "getMatrixOfDouble", nth});
        // The signal is the only complex argument, so this operation has a single call to fail.
        if (!real) cases.push_back({r, "getComplexMatrixOfDouble", 1});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(All, ReaderHostFailures, ::testing::ValuesIn(host_failure_cases()));

}  // namespace
