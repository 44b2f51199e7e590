/*
 * Keeps one constexpr row per option and answers questions about values from it. A caller fetches
 * a row with rule, passes the value to judge for a Verdict, and on a refusal asks one of three
 * functions for the message. host_refusal picks a text stored in the row, while option_refusal and
 * face_refusal word theirs from the row's bounds. The table is read-only and the messages go into
 * the caller's Text, so no call depends on an earlier one. The order of the rows matters, because
 * lookup is by position.
 */
#include "options/argument_rules.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace emd::options {
namespace {

// A double holds this value exactly, so a closed bound of kIntMax accepts 2147483647 itself and
// refuses 2147483648.
constexpr double kIntMax = 2147483647.0;
// As a bound it means no limit on that side: judge skips the comparison and the wording functions
// leave the bound out.
constexpr double kInfinity = HUGE_VAL;

// The commands' texts. Several rules share one, and a few commands add a
// period or a line end to it: each is written here once.
#define EMD_ITERATIONS_TEXT "The number of iterations must be a positive integer"
#define EMD_NB_IMFS_TEXT "NB_IMFS must be a positive integer"
#define EMD_NBPHASES_TEXT "NBPHASES must be a positive integer"
#define EMD_NOISE_TEXT "NOISE must be a positive number"
#define EMD_ENSEMBLE_TEXT "ENSEMBLE must be a positive integer"
#define EMD_SEED_TEXT "SEED must be a whole number from 0 to 2^53"
// This text and the three after it already carry their full stop and line end, so rows use them
// unchanged; the ones above end bare and rows append ".\n" where the command's text has it.
#define EMD_NB_FREQ_TEXT "NB_FREQ must be a positive integer.\n"
#define EMD_FMIN_TEXT "FMIN must be a real number.\n"
#define EMD_FMAX_TEXT "FMAX must be a real number.\n"
#define EMD_ALPHA_TEXT "ALPHA must be a real number between 0 and 1, both excluded.\n"
// A pointer suffices here because rows use the text whole; the macros above must be literals so
// that a row can join more characters to them.
constexpr const char *kStop = "STOP must be a real vector of 1 or 2 elements.\n";

constexpr Number whole = Number::whole, real = Number::real;

// Each row: the argument, its key and name; whole or real, the bounds and
// whether each is open, the default; then the commands' texts (type, many,
// range, above) and whether the range text shows the value.
constexpr Rule kRules[] = {
    {Argument::threshold, "threshold", "threshold", real, 0.0, 1.0, true, true, 0.05,
     kStop, nullptr, "threshold must be a positive number", "threshold should be lower than 1", false},
    {Argument::tolerance, "tolerance", "tolerance", real, 0.0, 1.0, false, true, 0.05,
     kStop, nullptr, "tolerance must be a real number in [O,1]", nullptr, false},
    {Argument::stop_nb_imfs, "stop_nb_imfs", "nb_imfs", whole, 1.0, kIntMax, false, false, 0.0,
     nullptr, nullptr, nullptr, nullptr, false},
    {Argument::iterations, "iterations", "iterations", whole, 1.0, kIntMax, false, false, 10.0,
     EMD_ITERATIONS_TEXT ".\n", nullptr, EMD_ITERATIONS_TEXT, nullptr, false},
    {Argument::sifting_iterations, "sifting_iterations", "iterations", whole, 0.0, kIntMax, false, false, 10.0,
     nullptr, nullptr, nullptr, nullptr, false},
    {Argument::real_command_iterations, "real_command_iterations", "iterations", whole, -2147483648.0, kIntMax,
     false, false, 10.0,
     EMD_ITERATIONS_TEXT ".\n", nullptr, EMD_ITERATIONS_TEXT, nullptr, false},
    {Argument::complex_command_iterations, "complex_command_iterations", "iterations", whole, 0.0, 4294967295.0,
     false, false, 10.0,
     EMD_ITERATIONS_TEXT ".\n", EMD_ITERATIONS_TEXT "..\n", "%d: " EMD_ITERATIONS_TEXT "\n", nullptr, true},
    {Argument::nb_imfs, "nb_imfs", "nb_imfs", whole, 0.0, 4294967295.0, false, false, 0.0,
     EMD_NB_IMFS_TEXT ".\n", nullptr, EMD_NB_IMFS_TEXT, nullptr, false},
    {Argument::ensemble_nb_imfs, "ensemble_nb_imfs", "nb_imfs", whole, 1.0, kIntMax, false, false, 0.0,
     EMD_NB_IMFS_TEXT ".\n", nullptr, EMD_NB_IMFS_TEXT, nullptr, false},
    {Argument::nbphases, "nbphases", "nbphases", whole, 1.0, kIntMax, false, false, 4.0,
     EMD_NBPHASES_TEXT ".\n", nullptr, EMD_NBPHASES_TEXT, nullptr, false},
    {Argument::noise, "noise", "noise", real, 0.0, kInfinity, true, false, 0.2,
     EMD_NOISE_TEXT ".\n", nullptr, EMD_NOISE_TEXT, nullptr, false},
    {Argument::ensemble, "ensemble", "ensemble", whole, 1.0, kIntMax, false, false, 100.0,
     EMD_ENSEMBLE_TEXT ".\n", nullptr, EMD_ENSEMBLE_TEXT, nullptr, false},
    {Argument::seed, "seed", "seed", whole, 0.0, 9007199254740992.0, false, false, 0.0,
     EMD_SEED_TEXT ".\n", nullptr, EMD_SEED_TEXT, nullptr, false},
    {Argument::threads, "threads", "threads", whole, 0.0, kIntMax, false, false, 0.0,
     nullptr, nullptr, nullptr, nullptr, false},
    {Argument::nb_freq, "nb_freq", "nb_freq", whole, 1.0, kIntMax, false, false, 128.0,
     EMD_NB_FREQ_TEXT, nullptr, EMD_NB_FREQ_TEXT, nullptr, false},
    {Argument::nb_time, "nb_time", "nb_time", whole, 0.0, kIntMax, false, false, 0.0,
     nullptr, nullptr, nullptr, nullptr, false},
    {Argument::fmin, "fmin", "fmin", real, -kInfinity, kInfinity, false, false, 0.0,
     EMD_FMIN_TEXT, nullptr, EMD_FMIN_TEXT, nullptr, false},
    {Argument::fmax, "fmax", "fmax", real, -kInfinity, kInfinity, false, false, 0.0,
     EMD_FMAX_TEXT, nullptr, EMD_FMAX_TEXT, nullptr, false},
    {Argument::alpha, "alpha", "alpha", real, 0.0, 1.0, true, true, 0.05,
     EMD_ALPHA_TEXT, nullptr, EMD_ALPHA_TEXT, nullptr, false},
    {Argument::multivariate_iterations, "multivariate_iterations", "iterations", whole, 0.0, kIntMax, false, false,
     10.0, "The number of iterations must be a whole number of at least 0.\n", nullptr,
     "The number of iterations must be a whole number of at least 0.\n", nullptr, false},
    {Argument::max_iterations, "max_iterations", "max_iterations", whole, 1.0, kIntMax, false, false, 1000.0,
     nullptr, nullptr, nullptr, nullptr, false},
    {Argument::ndirs, "ndirs", "ndirs", whole, 1.0, kIntMax, false, false, 0.0,
     "NDIRS must be a whole number of at least 1.\n", nullptr, "NDIRS must be a whole number of at least 1.\n",
     nullptr, false},
    {Argument::noise_channels, "noise_channels", "noise_channels", whole, 0.0, 65536.0, false, false, 0.0,
     nullptr, nullptr, nullptr, nullptr, false},
    {Argument::channel_noise, "channel_noise", "noise", real, 0.0, kInfinity, true, false, 1.0,
     nullptr, nullptr, nullptr, nullptr, false},
    {Argument::sd, "sd", "sd", real, 0.0, kInfinity, false, false, 0.2, nullptr, nullptr, nullptr, nullptr, false},
    {Argument::s_number, "s_number", "s_number", whole, 1.0, kIntMax, false, false, 4.0,
     nullptr, nullptr, nullptr, nullptr, false},
    {Argument::spline, "spline", "spline", whole, 0.0, 3.0, false, false, 0.0,
     nullptr, nullptr, nullptr, nullptr, false},
    {Argument::ensemble_spline, "ensemble_spline", "spline", whole, 0.0, 3.0, false, false, 1.0,
     nullptr, nullptr, nullptr, nullptr, false},
    {Argument::mask_frequency, "mask_frequency", "masks", real, 0.0, kInfinity, true, false, 0.0,
     nullptr, nullptr, nullptr, nullptr, false},
    {Argument::mask_amplitude, "mask_amplitude", "amplitude", real, 0.0, kInfinity, false, false, 0.0,
     nullptr, nullptr, nullptr, nullptr, false},
    {Argument::fs, "fs", "fs", real, 0.0, kInfinity, true, false, 0.0, nullptr, nullptr, nullptr, nullptr, false},
    {Argument::mask_phases, "mask_phases", "phases", whole, 2.0, 64.0, false, false, 2.0,
     nullptr, nullptr, nullptr, nullptr, false},
};

#undef EMD_ITERATIONS_TEXT
#undef EMD_NB_IMFS_TEXT
#undef EMD_NBPHASES_TEXT
#undef EMD_NOISE_TEXT
#undef EMD_ENSEMBLE_TEXT
#undef EMD_SEED_TEXT
#undef EMD_NB_FREQ_TEXT
#undef EMD_FMIN_TEXT
#undef EMD_FMAX_TEXT
#undef EMD_ALPHA_TEXT

// Checks at compile time that row k describes enumerator k, which is what lets rule index the
// table directly. Swapping two rows, or adding an enumerator without its row, stops the build.
constexpr bool in_order() {
    constexpr auto count = static_cast<std::size_t>(Argument::count_);
    // Comes before the loop, which would otherwise read past the table when a row is missing.
    if (sizeof kRules / sizeof kRules[0] != count) return false;
    for (std::size_t k = 0; k < count; ++k)
        if (kRules[k].argument != static_cast<Argument>(k)) return false;
    return true;
}
static_assert(in_order(), "one row per Argument, in its order");

// v truncated toward zero when that fits a 32-bit signed integer, else 0.
int truncated_or_zero(double v) noexcept {
    // The open interval keeps every value whose truncation fits; NaN fails both tests.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
    // Converting a double outside the range of int is undefined behaviour, hence the guard above.
    // Just inside it, 2147483647.9 gives 2147483647 and -2147483648.5 gives -2147483648.
    return static_cast<int>(v);
}

// The shortest text that reads back as v: "0", "2.5", "1e+10", "inf", "nan".
struct NumberText {
    // The longest shortest-form double takes 24 characters, as in "-2.2250738585072014e-308", so
    // the conversion below always fits and its error code needs no test.
    char text[32];
    explicit NumberText(double v) noexcept {
        // Handled apart because to_chars may write a NaN with a sign, and the messages should show
        // plain "nan".
        if (std::isnan(v)) {
            std::snprintf(text, sizeof text, "nan");
            return;
        }
        // to_chars writes no terminator; the byte held back here is for the one stored next.
        const auto end = std::to_chars(text, text + sizeof text - 1, v).ptr;
        *end = '\0';
    }
};

}  // namespace

// There is no range check: the argument must be a real enumerator, not count_, which would index
// one past the last row.
const Rule &rule(Argument argument) noexcept { return kRules[static_cast<std::size_t>(argument)]; }
const Rule *rules_begin() noexcept { return kRules; }
// One past the last row; count_ equals the number of rows by the static_assert above.
const Rule *rules_end() noexcept { return kRules + static_cast<std::size_t>(Argument::count_); }

// Returns the first rule broken, so the order of the tests decides the message. For a whole rule
// starting at 1, -0.5 is not_whole rather than below, while -3 is below.
Verdict judge(const Rule &r, double v) noexcept {
    // Without this test a NaN would come out as not_finite, and face_refusal could not rely on the
    // verdicts being distinct.
    if (std::isnan(v)) return Verdict::not_a_number;
    // Must precede the next test, which an infinity passes because trunc returns it unchanged; it
    // would then be judged against the bounds.
    if (r.number == Number::whole && !std::isfinite(v)) return Verdict::not_finite;
    if (r.number == Number::whole && v != std::trunc(v)) return Verdict::not_whole;
    // An infinite bound leaves the infinities to the test of finiteness.
    if (std::isfinite(r.low) && (v < r.low || (r.low_open && v == r.low))) return Verdict::below;
    // An open bound refuses the bound itself: a threshold of 1 is above, while an nbphases of
    // 2147483647 is accepted.
    if (std::isfinite(r.high) && (v > r.high || (r.high_open && v == r.high))) return Verdict::above;
    // Reached by an infinity only under a real rule with no limit on that side. A noise of +inf
    // ends here, whereas a threshold of +inf has already been reported as above.
    if (!std::isfinite(v)) return Verdict::not_finite;
    return Verdict::ok;
}

// Expects a value that judge refuses. Every verdict but above gets host_range, and so does above
// when the row has no host_above: a threshold of 1 reads "threshold should be lower than 1", one
// of 0 or NaN "threshold must be a positive number". Only a numbered row's text serves as a
// format, so it must hold exactly one %d; there 2.5 is shown as 2, and 4294967296, too large for
// an int, as 0.
const char *host_refusal(const Rule &r, double v, Text &out) noexcept {
    const char *text = judge(r, v) == Verdict::above && r.host_above != nullptr ? r.host_above : r.host_range;
    if (text == nullptr)  // no command takes the argument
        out.text[0] = '\0';
    else if (r.numbered)
        std::snprintf(out.text, sizeof out.text, text, truncated_or_zero(v));
    else
        std::snprintf(out.text, sizeof out.text, "%s", text);
    // Points into out, so the message lasts only as long as the caller's Text.
    return out.text;
}

// The sentence depends on the rule alone, so one option gives the same text whichever way its
// value broke the rule.
const char *option_refusal(const Rule &r, const char *subject, Text &out) noexcept {
    const NumberText low(r.low), high(r.high);
    const bool counted = r.number == Number::whole;
    const char *number = counted ? "a whole number" : "a real number";
    // Room for the longest form, "between ... and ..., both excluded", with two numbers of 24
    // characters: 76 in all.
    char range[96];
    // With no bound to state, as for fmin, finiteness is the whole requirement.
    if (!std::isfinite(r.low) && !std::isfinite(r.high)) {
        std::snprintf(out.text, sizeof out.text, "%s must be %s, finite.\n", subject, number);
        return out.text;
    }
    // The branches go from one-sided to two-sided ranges. From the table, sd gives "of at least
    // 0", noise "greater than 0", threshold "between 0 and 1, both excluded", tolerance "in [0,
    // 1)" and spline "from 0 to 3".
    if (!std::isfinite(r.low))
        std::snprintf(range, sizeof range, "%s %s", r.high_open ? "less than" : "of at most", high.text);
    else if (!std::isfinite(r.high))
        std::snprintf(range, sizeof range, "%s %s", r.low_open ? "greater than" : "of at least", low.text);
    else if (r.low_open && r.high_open)
        std::snprintf(range, sizeof range, "between %s and %s, both excluded", low.text, high.text);
    else if (r.low_open || r.high_open)
        std::snprintf(range, sizeof range, "in %s%s, %s%s", r.low_open ? "(" : "[", low.text, high.text,
                      r.high_open ? ")" : "]");
    else
        std::snprintf(range, sizeof range, "from %s to %s", low.text, high.text);
    std::snprintf(out.text, sizeof out.text, "%s must be %s %s.\n", subject, number, range);
    return out.text;
}

// Names only the requirement that v breaks, then shows v. The value must be one that judge
// refuses, since an accepted one would fall through to the last message.
const char *face_refusal(const Rule &r, const char *name, double v, Text &out) noexcept {
    const NumberText got(v);
    const Verdict verdict = judge(r, v);
    if (verdict == Verdict::below || verdict == Verdict::above) {
        const bool below = verdict == Verdict::below;
        const char *what = below ? (r.low_open ? "greater than" : "at least") : (r.high_open ? "less than" : "at most");
        // The temporary NumberText lives until the end of this full expression, so its text is
        // still valid while snprintf reads it.
        std::snprintf(out.text, sizeof out.text, "%s must be %s %s, got %s", name, what,
                      NumberText(below ? r.low : r.high).text, got.text);
        return out.text;
    }
    // What remains is NaN, an infinity or a fraction. A whole rule answers all three alike, as in
    // "iterations must be a whole number, got 2.5"; a real rule tells NaN from an infinity.
    const char *what = r.number == Number::whole ? "a whole number" : std::isnan(v) ? "a number" : "finite";
    std::snprintf(out.text, sizeof out.text, "%s must be %s, got %s", name, what, got.text);
    return out.text;
}

}  // namespace emd::options
