// Position: 1 T, 2 X (a real row or column), then from 3 on a name (a
// string) and its value, any number of options in any order, each once.
// T, X and every pair are read first, then whether each option applies to
// the criterion chosen, then the order of T: the first problem is the one
// reported.
#include "commands/sift_readers.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "commands/named_reader.h"
#include "emd.h"
#include "options/argument_rules.h"

namespace emd::detail {
namespace {

using options::Argument;

constexpr const char *kInstants = "T must be either empty or a real vector.\n";
constexpr const char *kSignal = "X must be a real row or column of at least one sample.\n";
constexpr const char *kComplex = "X must be real; cemdc and cemdc2 decompose a complex signal.\n";
constexpr const char *kNotFinite = "X holds a NaN or an infinite sample.\n";
constexpr const char *kLength = "X and T must have the same length.\n";
constexpr const char *kOrder = "Values in T must be finite and strictly increasing.\n";
constexpr const char *kPairs = "the options come in pairs: a name, then its value.\n";
constexpr const char *kStop = "'stop' must be a threshold, or [threshold, tolerance].\n";
constexpr const char *kSpline = "'spline' must be one of 'natural', 'not-a-knot', 'pchip' and 'akima'.\n";
constexpr const char *kCriterion = "'criterion' must be one of 'threshold', 'cauchy', 's_number' and 'fixed'.\n";
constexpr const char *kNoMemory = "not enough memory for a copy of the arguments.\n";

// The criteria by name; "fixed" is the fixed number of iterations.
struct CriterionName {
    const char *name;
    int criterion;
    Ending ending;
};
constexpr CriterionName kCriteria[] = {
    {"threshold", EMD_THRESHOLD, Ending::stopping_test},
    {"cauchy", EMD_CAUCHY, Ending::stopping_test},
    {"s_number", EMD_S_NUMBER, Ending::stopping_test},
    {"fixed", EMD_THRESHOLD, Ending::fixed_iterations},
};

// The single real value at position under the rule, refused as the rule
// words it ("'sd' must be a real number of at least 0.").
Fetch read_value(NamedReader &r, int position, Argument argument, const char *subject, double &value) noexcept {
    const options::Rule &rule = options::rule(argument);
    options::Text text;
    options::option_refusal(rule, subject, text);
    const double *v = nullptr;
    if (r.reader.scalar(position, r.named(text.text), r.named(text.text), v) != Fetch::ok) return Fetch::failed;
    if (v == nullptr || !options::accepts(rule, *v)) return r.reject(text.text);
    value = *v;
    return Fetch::ok;
}

// A count past the 32-bit signed range means no practical limit.
Fetch read_count(NamedReader &r, int position, Argument argument, const char *subject, int &value) noexcept {
    double v = 0;
    if (read_value(r, position, argument, subject, v) != Fetch::ok) return Fetch::failed;
    value = v > static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(v);
    return Fetch::ok;
}

Fetch read_spline(NamedReader &r, int position, SiftArguments &in) noexcept {
    char name[16];
    if (r.reader.short_string(position, r.named(kSpline), name, sizeof name) != Fetch::ok) return Fetch::failed;
    const int spline = emd_spline_from_name(name);
    if (spline < 0) return r.reject(kSpline);
    in.options.spline = static_cast<SplineKind>(spline);
    return Fetch::ok;
}

Fetch read_criterion(NamedReader &r, int position, SiftArguments &in) noexcept {
    char name[16];
    if (r.reader.short_string(position, r.named(kCriterion), name, sizeof name) != Fetch::ok) return Fetch::failed;
    for (const CriterionName &c : kCriteria)
        if (std::strcmp(name, c.name) == 0) {
            in.options.criterion = c.criterion;
            in.ending = c.ending;
            return Fetch::ok;
        }
    return r.reject(kCriterion);
}

Fetch read_sd(NamedReader &r, int position, SiftArguments &in) noexcept {
    return read_value(r, position, Argument::sd, "'sd'", in.options.sd);
}

Fetch read_s_number(NamedReader &r, int position, SiftArguments &in) noexcept {
    return read_count(r, position, Argument::s_number, "'s_number'", in.options.s_number);
}

Fetch read_max_iterations(NamedReader &r, int position, SiftArguments &in) noexcept {
    return read_count(r, position, Argument::max_iterations, "'max_iterations'", in.options.max_iterations);
}

Fetch read_iterations(NamedReader &r, int position, SiftArguments &in) noexcept {
    return read_count(r, position, Argument::sifting_iterations, "'iterations'", in.options.iterations);
}

Fetch read_nb_imfs(NamedReader &r, int position, SiftArguments &in) noexcept {
    return read_count(r, position, Argument::nb_imfs, "'nb_imfs'", in.options.nb_imfs);
}

// [threshold] or [threshold, tolerance], the ranges of emdc's STOP.
Fetch read_stop(NamedReader &r, int position, SiftArguments &in) noexcept {
    HostMatrix stop;
    if (r.reader.real_matrix(position, r.named(kStop), stop) != Fetch::ok) return Fetch::failed;
    if (stop.empty() || !stop.is_vector() || stop.elements() > 2) return r.reject(kStop);
    options::Text text;
    const options::Rule &threshold = options::rule(Argument::threshold);
    if (!options::accepts(threshold, stop.real[0]))
        return r.reject(options::option_refusal(threshold, "the threshold of 'stop'", text));
    const options::Rule &tolerance = options::rule(Argument::tolerance);
    if (stop.elements() == 2 && !options::accepts(tolerance, stop.real[1]))
        return r.reject(options::option_refusal(tolerance, "the tolerance of 'stop'", text));
    in.options.threshold = stop.real[0];
    if (stop.elements() == 2) in.options.tolerance = stop.real[1];
    return Fetch::ok;
}

// The options: a name, the only criterion it applies to (null: any), and
// the reader of its value into SiftArguments. Another option is one more
// row here (and its field, and its use in sift_command.cpp); the count of
// arguments the command takes follows the table.
struct OptionRow {
    const char *name;
    const char *criterion;
    Fetch (*read)(NamedReader &r, int position, SiftArguments &in) noexcept;
};
constexpr OptionRow kOptions[] = {
    {"spline", nullptr, read_spline},
    {"criterion", nullptr, read_criterion},
    {"stop", "threshold", read_stop},
    {"sd", "cauchy", read_sd},
    {"s_number", "s_number", read_s_number},
    {"iterations", "fixed", read_iterations},
    {"max_iterations", nullptr, read_max_iterations},
    {"nb_imfs", nullptr, read_nb_imfs},
};
constexpr int kOptionCount = static_cast<int>(sizeof kOptions / sizeof kOptions[0]);

const char *criterion_name(const SiftArguments &in) noexcept {
    for (const CriterionName &c : kCriteria)
        if (c.ending == in.ending && c.criterion == in.options.criterion) return c.name;
    return "";
}

// "'spline', 'criterion', ... and 'nb_imfs'".
void list_options(char *out, std::size_t capacity) noexcept {
    std::size_t used = 0;
    out[0] = '\0';
    for (int k = 0; k < kOptionCount && used < capacity; ++k) {
        const char *before = k == 0 ? "" : k + 1 == kOptionCount ? " and " : ", ";
        const int wrote = std::snprintf(out + used, capacity - used, "%s'%s'", before, kOptions[k].name);
        if (wrote < 0) return;
        used += static_cast<std::size_t>(wrote);
    }
}

Fetch reject_unknown(NamedReader &r, int position, const char *name) noexcept {
    char known[256];
    list_options(known, sizeof known);
    char text[400];
    if (name[0] == '\0')  // empty, or longer than any option's name
        std::snprintf(text, sizeof text, "argument %d names no option; the options are %s.\n", position, known);
    else
        std::snprintf(text, sizeof text, "'%s' is not an option; the options are %s.\n", name, known);
    return r.reject(text);
}

// The pairs from position 3 on, in order; given lists the rows read.
Fetch read_options(NamedReader &r, int nb_args, SiftArguments &in, int (&given)[kOptionCount], int &count) noexcept {
    if ((nb_args - 2) % 2 != 0) return r.reject(kPairs);
    char text[128];
    for (int position = 3; position < nb_args; position += 2) {
        std::snprintf(text, sizeof text, "argument %d must be the name of an option, a string.\n", position);
        char name[32];
        if (r.reader.short_string(position, r.named(text), name, sizeof name) != Fetch::ok) return Fetch::failed;
        int row = 0;
        while (row < kOptionCount && std::strcmp(name, kOptions[row].name) != 0) ++row;
        if (row == kOptionCount) return reject_unknown(r, position, name);
        for (int k = 0; k < count; ++k)
            if (given[k] == row) {
                std::snprintf(text, sizeof text, "'%s' is given twice.\n", kOptions[row].name);
                return r.reject(text);
            }
        if (kOptions[row].read(r, position + 1, in) != Fetch::ok) return Fetch::failed;
        given[count++] = row;
    }
    return Fetch::ok;
}

// An option of one criterion given with another: "'sd' applies to the
// criterion 'cauchy', not to 'threshold'."
Fetch check_criterion(NamedReader &r, const SiftArguments &in, const int (&given)[kOptionCount], int count) noexcept {
    const char *chosen = criterion_name(in);
    for (int k = 0; k < count; ++k) {
        const OptionRow &option = kOptions[given[k]];
        if (option.criterion == nullptr || std::strcmp(option.criterion, chosen) == 0) continue;
        char text[160];
        std::snprintf(text, sizeof text, "'%s' applies to the criterion '%s', not to '%s'.\n", option.name,
                      option.criterion, chosen);
        return r.reject(text);
    }
    return Fetch::ok;
}

}  // namespace

int sift_most_arguments() noexcept { return 2 + 2 * kOptionCount; }

namespace {

Fetch read(NamedReader &r, int nb_args, SiftArguments &in) noexcept {
    HostMatrix t;
    if (r.reader.real_matrix(1, r.named(kInstants), t) != Fetch::ok) return Fetch::failed;
    // Only 0-by-0 stands for the default instants, as for emdc.
    if (!(t.rows == 0 && t.cols == 0) && (t.empty() || !t.is_vector())) return r.reject(kInstants);
    HostMatrix x;
    if (r.reader.double_matrix(2, r.named(kSignal), x) != Fetch::ok) return Fetch::failed;
    if (x.imag != nullptr) return r.reject(kComplex);
    if (x.empty() || !x.is_vector()) return r.reject(kSignal);
    const int n = x.length();
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(x.real[i])) return r.reject(kNotFinite);
    if (t.length() != 0 && t.length() != n) return r.reject(kLength);

    int given[kOptionCount] = {};
    int count = 0;
    if (read_options(r, nb_args, in, given, count) != Fetch::ok) return Fetch::failed;
    if (check_criterion(r, in, given, count) != Fetch::ok) return Fetch::failed;
    if (t.length() != 0 && !finite_and_increasing(t.real, n)) return r.reject(kOrder);

    const auto size = static_cast<std::size_t>(n);
    in.t = HeapArray<double>(size);
    in.x = HeapArray<double>(size);
    if (!in.t || !in.x) return r.reject(kNoMemory);
    for (std::size_t i = 0; i < size; ++i) {
        in.t[i] = t.length() == 0 ? static_cast<double>(i) : t.real[i];
        in.x[i] = x.real[i];
    }
    in.options.n = n;
    return Fetch::ok;
}

}  // namespace

bool read_sift_arguments(void *context, const char *fname, int nb_args, SciErr *err, SiftArguments &out) noexcept {
    NamedReader r(context, fname, err);
    SiftArguments in;
    in.options.threshold = options::default_value(Argument::threshold);
    in.options.tolerance = options::default_value(Argument::tolerance);
    in.options.iterations = options::default_count(Argument::sifting_iterations);
    in.options.nb_imfs = options::default_count(Argument::nb_imfs);
    if (read(r, nb_args, in) != Fetch::ok) return false;
    out = std::move(in);
    return true;
}

}  // namespace emd::detail
