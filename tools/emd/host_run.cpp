// The tool's decomposition through the simulated host: the arguments pushed
// as a host pushes them and the command run through the library's gateway,
// for the test that shows the engine's rows are the command's rows.
#include <algorithm>
#include <climits>
#include <cmath>

#include "decompose.h"
#include "emd_c.h"
#include "emd_host.h"

namespace emd::tool {
namespace {

// One run's rows as the host received them.
struct Rows {
    // re[i][j] is sample j of row i. im stays empty for a real command.
    std::vector<std::vector<double>> re, im;
    // One count for each row but the last; -1 stands for a value that does not fit an int.
    std::vector<int> iterations;
};

// The dimensions decide whether the matrix is empty. Callers may then pass a null data, so the
// host gets the address of a static zero instead.
void push_real(int rows, int cols, const double *data) {
    static const double nothing = 0;
    if (emdh_push_double(rows, cols, rows > 0 && cols > 0 ? data : &nothing) == 0)
        throw std::runtime_error("the host refused an argument");
}

// An option left out still travels, as a 0 x 0 matrix, so that the arguments after it keep their
// positions.
void push_optional(const std::optional<double> &value) {
    if (value)
        push_real(1, 1, &*value);
    else
        push_real(0, 0, nullptr);
}

// Adds each non-empty line once, in order of first appearance: "a\n\nb\na" adds "a" and "b". Lines
// already in notes count as seen, so a text that is both a warning and console output is kept
// once.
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

// The samples and their count come from re and im, and the limit on the rows from nb_imfs; signal
// supplies only the times, and parameters.nb_imfs is not read here.
Rows run_once(Command command, const Signal &signal, const std::vector<double> &re,
              const std::vector<double> &im, const Parameters &parameters,
              const std::optional<double> &nb_imfs, std::vector<std::string> &notes) {
    const bool complex = takes_complex(command);
    const bool fixed = sifts_fixed(command);
    const char *const name = command_name(command);
    const int n = static_cast<int>(re.size());
    // The host keeps its state between calls, so the gateway is set and the reset made before the
    // first argument is pushed.
    emdh_set_gateway(emd_c_);
    emdh_reset();

    // The arguments go by position: T, X, the stopping rule, NB_IMFS and, for a complex command,
    // NBPHASES.
    if (signal.t_given)
        push_real(1, n, signal.t.data());
    else
        push_real(0, 0, nullptr);
    if (complex) {
        if (emdh_push_complex(1, n, re.data(), im.data()) == 0)
            throw std::runtime_error("the host refused an argument");
    } else {
        push_real(1, n, re.data());
    }
    // The third argument depends on the command: a number of iterations for fixed sifting,
    // otherwise the vector of stopping parameters, 0 x 0 when empty.
    if (fixed)
        push_optional(parameters.iterations);
    else
        push_real(parameters.stop.empty() ? 0 : 1, static_cast<int>(parameters.stop.size()),
                  parameters.stop.data());
    push_optional(nb_imfs);
    if (complex) push_optional(parameters.nbphases);

    // Two outputs are asked for: the rows and the iteration counts, both read below.
    if (emdh_run(name, 2) != 0) throw std::logic_error("the gateway does not know the command");
    add_notes(emdh_warnings(), notes);
    add_notes(emdh_console(), notes);

    std::vector<std::string> errors;
    for (int k = 0; k < emdh_count_error_count(); ++k) errors.emplace_back(emdh_count_error_text(k));
    for (int k = 0; k < emdh_error_count(); ++k) errors.emplace_back(emdh_error_text(k));
    // A bare error code is shown only when neither list of errors left a text.
    if (errors.empty() && emdh_print_error_count() > 0)
        errors.push_back("the host reported error " + std::to_string(emdh_print_error_code(0)));
    if (!errors.empty()) throw LibraryError(std::move(errors));

    int rows = 0, cols = 0;
    const double *real = nullptr, *imag = nullptr;
    // rows and cols are checked before they size the vectors and bound the reads of real.
    if (!emdh_output(1, &rows, &cols, &real, &imag) || rows < 1 || cols != n || !real)
        throw std::runtime_error(std::string(name) + " returned no decomposition");
    Rows out;
    out.re.assign(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(n)));
    if (complex) out.im.assign(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(n), 0.0));
    // Row i of a column-major matrix: element (i, j) sits at i + j x rows.
    for (size_t i = 0; i < static_cast<size_t>(rows); ++i)
        for (size_t j = 0; j < static_cast<size_t>(n); ++j) {
            out.re[i][j] = real[i + j * static_cast<size_t>(rows)];
            // With 3 rows, element (1, 2) is read at 1 + 2 x 3 = 7. If the host returns no
            // imaginary part, the zeros assigned above stay.
            if (complex && imag) out.im[i][j] = imag[i + j * static_cast<size_t>(rows)];
        }

    int counts_rows = 0, counts_cols = 0;
    const double *counts = nullptr, *unused = nullptr;
    // The last row has no count, so 4 rows need exactly 3 counts, laid out as a row or a column.
    // The product is taken in long long so that it cannot overflow int.
    if (!emdh_output(2, &counts_rows, &counts_cols, &counts, &unused) ||
        static_cast<long long>(counts_rows) * counts_cols != rows - 1)
        throw std::runtime_error(std::string(name) + " returned no iteration counts");
    for (int k = 0; k < rows - 1; ++k) {
        const double v = counts[k];
        // The range is tested before the cast. A NaN fails both comparisons and becomes -1 too.
        out.iterations.push_back(v >= 0 && v <= INT_MAX ? static_cast<int>(v) : -1);
    }
    return out;
}

}  // namespace

// The signal is checked before anything is pushed. run_once writes its notes straight into d, and
// its rows are moved in, not copied.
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

}  // namespace emd::tool
