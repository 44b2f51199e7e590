#include "decompose.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "emd_c.h"
#include "emd_host.h"

namespace emd::tool {

namespace {

struct CommandInfo {
    Command command;
    const char *name;
    bool complex;
    bool fixed;
};

constexpr CommandInfo commands[] = {
    {Command::emdc, "emdc", false, false},     {Command::emdc_fix, "emdc_fix", false, true},
    {Command::cemdc, "cemdc", true, false},    {Command::cemdc_fix, "cemdc_fix", true, true},
    {Command::cemdc2, "cemdc2", true, false},  {Command::cemdc2_fix, "cemdc2_fix", true, true},
};

const CommandInfo &info(Command command) {
    for (const auto &c : commands)
        if (c.command == command) return c;
    return commands[0];
}

// One run's rows as the host received them.
struct Rows {
    std::vector<std::vector<double>> re, im;
    std::vector<int> iterations;
};

void push_real(int rows, int cols, const double *data) {
    static const double nothing = 0;
    if (emdh_push_double(rows, cols, rows > 0 && cols > 0 ? data : &nothing) == 0)
        throw std::runtime_error("the host refused an argument");
}

void push_optional(const std::optional<double> &value) {
    if (value)
        push_real(1, 1, &*value);
    else
        push_real(0, 0, nullptr);
}

void add_notes(const char *text, std::vector<std::string> &notes) {
    if (!text) return;
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string line(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && std::find(notes.begin(), notes.end(), line) == notes.end()) notes.push_back(line);
    }
}

Rows run_once(Command command, const Signal &signal, const std::vector<double> &re,
              const std::vector<double> &im, const Parameters &parameters,
              const std::optional<double> &nb_imfs, std::vector<std::string> &notes) {
    const CommandInfo &c = info(command);
    const int n = static_cast<int>(re.size());
    emdh_set_gateway(emd_c_);
    emdh_reset();

    if (signal.t_given)
        push_real(1, n, signal.t.data());
    else
        push_real(0, 0, nullptr);
    if (c.complex) {
        if (emdh_push_complex(1, n, re.data(), im.data()) == 0)
            throw std::runtime_error("the host refused an argument");
    } else {
        push_real(1, n, re.data());
    }
    if (c.fixed)
        push_optional(parameters.iterations);
    else
        push_real(parameters.stop.empty() ? 0 : 1, static_cast<int>(parameters.stop.size()),
                  parameters.stop.data());
    push_optional(nb_imfs);
    if (c.complex) push_optional(parameters.nbphases);

    if (emdh_run(c.name, 2) != 0) throw std::logic_error("the gateway does not know the command");
    add_notes(emdh_warnings(), notes);
    add_notes(emdh_console(), notes);

    std::vector<std::string> errors;
    for (int k = 0; k < emdh_count_error_count(); ++k) errors.emplace_back(emdh_count_error_text(k));
    for (int k = 0; k < emdh_error_count(); ++k) errors.emplace_back(emdh_error_text(k));
    if (errors.empty() && emdh_print_error_count() > 0)
        errors.push_back("the host reported error " + std::to_string(emdh_print_error_code(0)));
    if (!errors.empty()) throw LibraryError(std::move(errors));

    int rows = 0, cols = 0;
    const double *real = nullptr, *imag = nullptr;
    if (!emdh_output(1, &rows, &cols, &real, &imag) || rows < 1 || cols != n || !real)
        throw std::runtime_error(std::string(c.name) + " returned no decomposition");
    Rows out;
    out.re.assign(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(n)));
    if (c.complex) out.im.assign(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(n), 0.0));
    // Row i of a column-major matrix: element (i, j) sits at i + j x rows.
    for (size_t i = 0; i < static_cast<size_t>(rows); ++i)
        for (size_t j = 0; j < static_cast<size_t>(n); ++j) {
            out.re[i][j] = real[i + j * static_cast<size_t>(rows)];
            if (c.complex && imag) out.im[i][j] = imag[i + j * static_cast<size_t>(rows)];
        }

    int counts_rows = 0, counts_cols = 0;
    const double *counts = nullptr, *unused = nullptr;
    if (!emdh_output(2, &counts_rows, &counts_cols, &counts, &unused) ||
        static_cast<long long>(counts_rows) * counts_cols != rows - 1)
        throw std::runtime_error(std::string(c.name) + " returned no iteration counts");
    for (int k = 0; k < rows - 1; ++k) {
        const double v = counts[k];
        out.iterations.push_back(v >= 0 && v <= INT_MAX ? static_cast<int>(v) : -1);
    }
    return out;
}

// NB_IMFS values that the command takes as a count (0 meaning no limit).
bool is_count(const std::optional<double> &nb_imfs) {
    if (!nb_imfs) return true;
    const double v = *nb_imfs;
    return v >= 0 && v <= INT_MAX && v == std::trunc(v);
}

void check_signal(Command command, const Signal &signal) {
    if (signal.size() == 0 || signal.size() > max_samples || signal.t.size() != signal.size() ||
        (takes_complex(command) && signal.im.size() != signal.size()))
        throw std::logic_error("malformed signal");
}

}  // namespace

LibraryError::LibraryError(std::vector<std::string> texts)
    : std::runtime_error(texts.empty() ? std::string() : texts.front()), messages(std::move(texts)) {}

const char *command_name(Command command) { return info(command).name; }

std::optional<Command> parse_command(std::string_view name) {
    for (const auto &c : commands)
        if (name == c.name) return c.command;
    return std::nullopt;
}

bool takes_complex(Command command) { return info(command).complex; }

bool sifts_fixed(Command command) { return info(command).fixed; }

Decomposition decompose_in_one_call(Command command, const Signal &signal, const Parameters &parameters) {
    check_signal(command, signal);
    Decomposition d;
    d.command = command;
    Rows rows = run_once(command, signal, signal.re, signal.im, parameters, parameters.nb_imfs, d.notes);
    d.re = std::move(rows.re);
    d.im = std::move(rows.im);
    d.iterations = std::move(rows.iterations);
    return d;
}

Decomposition decompose(Command command, const Signal &signal, const Parameters &parameters, Progress *progress) {
    if (!is_count(parameters.nb_imfs)) return decompose_in_one_call(command, signal, parameters);
    check_signal(command, signal);
    const bool complex = takes_complex(command);
    const auto limit = static_cast<size_t>(parameters.nb_imfs.value_or(0));
    Decomposition d;
    d.command = command;
    std::vector<double> re = signal.re;
    std::vector<double> im = complex ? signal.im : std::vector<double>();
    // Each call sifts one IMF out of the residue of the previous one, exactly
    // as the command's own loop does, and stops where that loop stops.
    while (limit == 0 || d.iterations.size() < limit) {
        if (progress) progress->imf = static_cast<int>(d.iterations.size()) + 1;
        Rows rows = run_once(command, signal, re, im, parameters, 1.0, d.notes);
        if (rows.re.size() > 2) throw std::logic_error("more than one IMF for NB_IMFS = 1");
        re = std::move(rows.re.back());
        if (complex) im = std::move(rows.im.back());
        if (rows.re.size() == 1) break;
        d.re.push_back(std::move(rows.re[0]));
        if (complex) d.im.push_back(std::move(rows.im[0]));
        d.iterations.push_back(rows.iterations[0]);
        if (progress) progress->iterations += rows.iterations[0];
    }
    d.re.push_back(std::move(re));
    if (complex) d.im.push_back(std::move(im));
    return d;
}

}  // namespace emd::tool
