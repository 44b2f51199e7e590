// parse_signal(): the shell tool's own reader, so that a file means the same
// signal to the module as to the tool (tables of 1, 2 or 3 columns, sound
// files through libsndfile).
#include <pybind11/complex.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <complex>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bindings.h"
#include "input.h"

namespace py = pybind11;

namespace emd::python {
namespace {

// A vector's storage handed to numpy without a copy.
py::array_t<double> adopt(std::vector<double> &&values) {
    auto *held = new std::vector<double>(std::move(values));
    py::capsule keeper(held, [](void *p) { delete static_cast<std::vector<double> *>(p); });
    return py::array_t<double>(static_cast<py::ssize_t>(held->size()), held->data(), keeper);
}

// data: the file's bytes; name: what messages call it. Returns (t, x): t is
// None when the file gives no instants, x float64 or complex128. A file that
// holds no signal raises ValueError with the tool's message.
py::tuple parse_signal(const py::bytes &data, const std::string &name) {
    std::string bytes = data;
    tool::Signal signal;
    std::string failure;
    {
        py::gil_scoped_release unlocked;
        try {
            signal = tool::looks_like_sound(bytes) ? tool::parse_sound(bytes, name) : tool::parse_table(bytes, name);
        } catch (const tool::InputError &e) {
            failure = e.what();
        }
    }
    if (!failure.empty()) throw py::value_error(failure);

    py::object t = py::none();
    if (signal.t_given) t = adopt(std::move(signal.t));
    py::array x;
    if (signal.is_complex) {
        const auto n = static_cast<py::ssize_t>(signal.size());
        py::array_t<std::complex<double>> z(n);
        auto *out = z.mutable_data();
        for (py::ssize_t i = 0; i < n; ++i) out[i] = {signal.re[i], signal.im[i]};
        x = z;
    } else {
        x = adopt(std::move(signal.re));
    }
    return py::make_tuple(t, x);
}

}  // namespace

void bind_input(py::module_ &m) {
    m.def("parse_signal", &parse_signal, py::arg("data"), py::arg("name"),
          "The signal held in a file's bytes: (t or None, x).");
}

}  // namespace emd::python
