// A C++ layer over the simulated host that keeps tests and tools short:
//
//   emdh::Host host(emd_c_);
//   auto out = host.empty().real({1, 2, 3, ...}).run("emdc", 2);
//   EXPECT_EQ(out.errors.size(), 0u);
//   out.outputs[0].at(row, column);
#ifndef EMD_HOST_SIM_HPP
#define EMD_HOST_SIM_HPP

#include <string>
#include <utility>
#include <vector>

#include "emd_host.h"

namespace emdh {

struct Matrix {
    int rows = 0;
    int cols = 0;
    bool complex = false;
    std::vector<double> real;  // column order
    std::vector<double> imag;  // complex matrices only

    double at(int row, int col) const { return real[static_cast<std::size_t>(row + col * rows)]; }
    double imag_at(int row, int col) const { return imag[static_cast<std::size_t>(row + col * rows)]; }
    std::vector<double> row(int r) const {
        std::vector<double> v;
        for (int c = 0; c < cols; ++c) v.push_back(at(r, c));
        return v;
    }
    std::vector<double> imag_row(int r) const {
        std::vector<double> v;
        for (int c = 0; c < cols; ++c) v.push_back(imag_at(r, c));
        return v;
    }
};

struct Message {
    int code = 0;
    std::string text;
    bool operator==(const Message &) const = default;
};

// What the library did during one run.
struct Outcome {
    std::vector<Message> errors;      // Scierror calls, count errors included (code 77)
    std::vector<int> print_errors;    // error codes handed to printError
    std::vector<std::string> count_errors;
    std::string console;              // sciprint
    std::string warnings;             // mexWarnMsgTxt
    std::vector<int> created;         // positions of the matrices created
    std::vector<Matrix> outputs;      // what putlhsvar_ published
    int putlhsvar_calls = 0;

    bool clean() const { return errors.empty() && print_errors.empty(); }
    // The text of the only error, or "" when there is none.
    std::string error() const { return errors.empty() ? std::string() : errors.front().text; }
};

inline Matrix make_matrix(int rows, int cols, const double *real, const double *imag) {
    Matrix m;
    m.rows = rows;
    m.cols = cols;
    m.complex = imag != nullptr;
    const std::size_t count = rows > 0 && cols > 0 ? static_cast<std::size_t>(rows) * cols : 0;
    if (count != 0 && real != nullptr) m.real.assign(real, real + count);
    if (count != 0 && imag != nullptr) m.imag.assign(imag, imag + count);
    return m;
}

inline Outcome collect() {
    Outcome o;
    for (int k = 0; k < emdh_error_count(); ++k) o.errors.push_back({emdh_error_code(k), emdh_error_text(k)});
    for (int k = 0; k < emdh_print_error_count(); ++k) o.print_errors.push_back(emdh_print_error_code(k));
    for (int k = 0; k < emdh_count_error_count(); ++k) o.count_errors.emplace_back(emdh_count_error_text(k));
    o.console = emdh_console();
    o.warnings = emdh_warnings();
    for (int k = 0; k < emdh_created_count(); ++k) o.created.push_back(emdh_created_position(k));
    for (int k = 1; k <= emdh_output_count(); ++k) {
        int rows = 0, cols = 0;
        const double *re = nullptr, *im = nullptr;
        emdh_output(k, &rows, &cols, &re, &im);
        o.outputs.push_back(make_matrix(rows, cols, re, im));
    }
    o.putlhsvar_calls = emdh_putlhsvar_calls();
    return o;
}

// One host session: arguments pushed in order, then a run. The stack is
// emptied when the session is made and when it ends.
class Host {
public:
    explicit Host(emdh_gateway gateway) {
        emdh_set_gateway(gateway);
        emdh_reset();
    }
    ~Host() { emdh_reset(); }
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    Host &empty() { return real(0, 0, {}); }
    Host &real(std::vector<double> row) { return real(1, static_cast<int>(row.size()), row); }
    Host &real(int rows, int cols, const std::vector<double> &values) {
        emdh_push_double(rows, cols, values.data());
        return *this;
    }
    Host &scalar(double v) { return real(1, 1, {v}); }
    Host &complex(const std::vector<double> &re, const std::vector<double> &im) {
        return complex(1, static_cast<int>(re.size()), re, im);
    }
    Host &complex(int rows, int cols, const std::vector<double> &re, const std::vector<double> &im) {
        emdh_push_complex(rows, cols, re.data(), im.data());
        return *this;
    }
    Host &text(const std::string &s) {
        emdh_push_string(s.c_str());
        return *this;
    }
    // Empty the stack to push a new argument list.
    Host &clear() {
        emdh_reset();
        return *this;
    }

    Outcome run(const char *command, int lhs = 1) {
        emdh_run(command, lhs);
        return collect();
    }
    Outcome run_raw(int command_index, int rhs, int lhs) {
        emdh_run_raw(command_index, rhs, lhs);
        return collect();
    }

    Matrix argument(int position) const {
        int rows = 0, cols = 0;
        const double *re = nullptr, *im = nullptr;
        if (emdh_argument(position, &rows, &cols, &re, &im) == 0) return {};
        return make_matrix(rows, cols, re, im);
    }
};

}  // namespace emdh

#endif  // EMD_HOST_SIM_HPP
