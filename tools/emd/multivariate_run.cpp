/*
 * Runs the multivariate decomposition for the command line and prints its result as a table or a
 * long CSV. decompose_channels checks the options, lays the channels end to end for the engine and
 * copies the engine's rows into d.channels, indexed by row, channel and sample. Both writers read
 * that layout and rely on its last row being the residue. They take the signal that was
 * decomposed, since its channels and sample count set the bounds of their loops.
 */
#include "multivariate_run.h"

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "emd.h"
#include "options/argument_rules.h"
#include "summary.h"
#include "text.h"

namespace emd::tool {
namespace {

[[noreturn]] void refuse(const std::string &text) { throw LibraryError({text}); }

// The value of an option under the library's rule for it, or the default.
double option_or_default(const std::optional<double> &value, options::Argument argument, const char *name) {
    // The fallback is returned unchecked; only a given value goes through the rule. Callers cast
    // the result to integer types, so the rule's range is what keeps those casts meaningful.
    const options::Rule &rule = options::rule(argument);
    if (!value) return rule.fallback;
    options::Text text;
    if (!options::accepts(rule, *value)) refuse(options::face_refusal(rule, name, *value, text));
    return *value;
}

// A CSV field: quoted, its quotes doubled, when it holds a separator, a
// quote or a line end.
std::string csv_field(const std::string &text) {
    // A name such as a"b comes out as "a""b", while plain text is returned as it is.
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace

Decomposition decompose_channels(const Signal &signal, const Parameters &p, const EnsembleParameters &e,
                                 const MultivariateParameters &m, Progress *progress) {
    const bool stopping = !p.stop.empty();
    emd_multivariate_options o;
    emd_multivariate_options_init(&o, stopping ? EMD_STOPPING_TEST : EMD_FIXED_ITERATIONS);
    using options::Argument;
    // A lone threshold leaves the tolerance as emd_multivariate_options_init set it.
    if (stopping) {
        if (p.stop.size() > 2) refuse("--stop takes a threshold and at most a tolerance");
        o.threshold = option_or_default(p.stop[0], Argument::threshold, "the threshold");
        if (p.stop.size() == 2) o.tolerance = option_or_default(p.stop[1], Argument::tolerance, "the tolerance");
    }
    o.iterations = static_cast<int>(option_or_default(p.iterations, Argument::multivariate_iterations, "--iterations"));
    const double most = option_or_default(p.nb_imfs, Argument::nb_imfs, "--nb-imfs");
    // Converting a double beyond the range of int is undefined, so a larger limit is cut to
    // INT_MAX first.
    o.nb_imfs = most > INT_MAX ? INT_MAX : static_cast<int>(most);
    o.ndirs = static_cast<int>(option_or_default(m.ndirs, Argument::ndirs, "--ndirs"));
    o.noise_channels = static_cast<int>(option_or_default(m.noise_channels, Argument::noise_channels, "--noise-channels"));
    o.noise = option_or_default(e.noise, Argument::channel_noise, "--noise");
    o.seed = static_cast<unsigned long long>(option_or_default(e.seed, Argument::seed, "--seed"));
    // Declared outside the block because the options keep its address until the engine's call
    // returns.
    Follow f;
    if (progress) {
        f.progress = progress;
        o.progress = follow;
        o.progress_user = &f;
    }
    const size_t n = signal.size();
    const size_t N = signal.channels.size();
    // Sample i of channel c lands at x[c * n + i], which holds only if every channel has exactly n
    // samples.
    std::vector<double> x;
    x.reserve(n * N);
    for (const auto &channel : signal.channels) x.insert(x.end(), channel.begin(), channel.end());

    emd_workspace *raw = nullptr;
    int status = emd_multivariate_workspace_create(&raw, n, static_cast<int>(N), p.threads);
    // Ownership is taken before the status is looked at, so the throws below cannot leak the
    // workspace. If its creation failed, the decomposition is skipped and the same checks report
    // the cause.
    std::unique_ptr<emd_workspace, WorkspaceDeleter> workspace(raw);
    ResultGuard result;
    if (status == EMD_OK)
        status = emd_decompose_multivariate(workspace.get(), signal.t_given ? signal.t.data() : nullptr, x.data(), &o,
                                            &result.r);
    // Must come before the general check, which would report a run the user stopped as a memd
    // error.
    if (status == EMD_STOPPED) throw Interrupted();
    if (status != EMD_OK) throw std::runtime_error(std::string("memd: ") + emd_strerror(status));

    Decomposition d;
    d.made_by = "memd";
    const auto rows = static_cast<size_t>(result.r.rows);
    d.channels.assign(rows, std::vector<std::vector<double>>(N));
    for (size_t r = 0; r < rows; ++r) {
        for (size_t c = 0; c < N; ++c) {
            // The engine's array holds all channels of row 0, then all of row 1: with 3 channels
            // of 100 samples, row 2 of channel 1 starts at (2 * 3 + 1) * 100 = 700.
            const double *row = result.r.imfs + (r * N + c) * n;
            d.channels[r][c].assign(row, row + n);
        }
        // The residue gets no entry, so d.iterations is one shorter than the rows; the table
        // prints a dash there instead of reading past its end.
        if (r + 1 < rows) d.iterations.push_back(result.r.iterations[r]);
    }
    return d;
}

void print_channels_table(std::FILE *out, const Signal &signal, const Decomposition &d) {
    // The heading reads the first and last time, so the signal must have at least one sample.
    const size_t n = signal.size(), N = signal.channels.size(), rows = d.row_count();
    std::fprintf(out, "memd of %s: %zu channel%s of %zu sample%s, %s from %s to %s, %zu IMF%s\n",
                 printable(signal.source).c_str(), N, N == 1 ? "" : "s", n, n == 1 ? "" : "s",
                 printable(signal.time_label).c_str(), short_number(signal.t.front()).c_str(),
                 short_number(signal.t.back()).c_str(), d.imf_count(), d.imf_count() == 1 ? "" : "s");
    // A row's energy is the sum of squares over all its channels, and the shares are parts of the
    // rows' total, not of the signal's own energy: rows of 30 and 10 show 75 % and 25 %.
    std::vector<double> energies(rows, 0.0);
    double total = 0;
    for (size_t r = 0; r < rows; ++r) {
        for (const auto &channel : d.channels[r])
            for (const double v : channel) energies[r] += v * v;
        total += energies[r];
    }
    std::fprintf(out, "%-9s %10s %9s %23s\n", "", "iterations", "energy", "mean period (channels)");
    for (size_t r = 0; r < rows; ++r) {
        const bool residue = r + 1 == rows;
        // The bounds start crossed, so they stay crossed when no channel has a mean period, and
        // the row then shows a dash. Equal bounds are printed as one number.
        double shortest = INFINITY, longest = -INFINITY;
        for (const auto &channel : d.channels[r]) {
            const double period = mean_period(signal.t, channel);
            if (std::isnan(period)) continue;
            shortest = std::fmin(shortest, period);
            longest = std::fmax(longest, period);
        }
        const std::string periods = shortest > longest ? "-"
                                    : shortest == longest
                                        ? short_number(shortest, 5)
                                        : short_number(shortest, 5) + " to " + short_number(longest, 5);
        const std::string name = residue ? std::string("residue") : "IMF " + std::to_string(r + 1);
        const std::string iterations = residue ? "-" : std::to_string(d.iterations[r]);
        std::fprintf(out, "%-9s %10s %7.2f %% %23s\n", name.c_str(), iterations.c_str(),
                     total > 0 ? 100 * energies[r] / total : 0.0, periods.c_str());
    }
    // The rows of a channel, residue included, should add up to the channel; this keeps the
    // largest absolute difference over all channels and samples.
    double largest = 0;
    for (size_t c = 0; c < N; ++c)
        for (size_t i = 0; i < n; ++i) {
            double sum = 0;
            for (size_t r = 0; r < rows; ++r) sum += d.channels[r][c][i];
            largest = std::fmax(largest, std::fabs(signal.channels[c][i] - sum));
        }
    std::fprintf(out, "reconstruction error: %.3g largest\n", largest);
}

void write_channels_csv(std::FILE *out, const Signal &signal, const Decomposition &d) {
    const size_t rows = d.row_count();
    std::fputs("t,channel", out);
    // The string made for an IMF name lives until the fprintf call has ended, so its c_str() is
    // still valid when it is printed.
    for (size_t r = 0; r < rows; ++r)
        std::fprintf(out, ",%s", r + 1 == rows ? "residue" : ("imf" + std::to_string(r + 1)).c_str());
    std::fputc('\n', out);
    for (size_t c = 0; c < signal.channels.size(); ++c) {
        // Quoted once per channel, since the same field is repeated on each of its lines.
        const std::string name = csv_field(signal.channel_names[c]);
        for (size_t i = 0; i < signal.size(); ++i) {
            std::fprintf(out, "%.17g,%s", signal.t[i], name.c_str());
            for (size_t r = 0; r < rows; ++r) std::fprintf(out, ",%.17g", d.channels[r][c][i]);
            std::fputc('\n', out);
        }
    }
}

}  // namespace emd::tool
