// The library's table of option rules, for the Python half: each rule's
// range and default, and the message a refused value gets, worded for
// Python ("iterations must be at least 1, got 0").
#include <pybind11/pybind11.h>

#include <string>

#include "bindings.h"
#include "options/argument_rules.h"

namespace py = pybind11;

namespace emd::python {
namespace {

// None when the rule takes value, else the message naming the argument.
py::object refusal(options::Argument argument, double value, const char *name) {
    const options::Rule &rule = options::rule(argument);
    if (options::accepts(rule, value)) return py::none();
    options::Text text;
    return py::str(options::face_refusal(rule, name, value, text));
}

}  // namespace

void bind_arguments(py::module_ &m) {
    py::enum_<options::Argument> arguments(m, "Argument", "The options whose rules the library keeps.");
    for (const options::Rule *r = options::rules_begin(); r != options::rules_end(); ++r)
        arguments.value(r->key, r->argument);
    m.def("option_default", [](options::Argument a) { return options::rule(a).fallback; }, py::arg("argument"),
          "The default of an option.");
    m.def(
        "option_bounds", [](options::Argument a) { return py::make_tuple(options::rule(a).low, options::rule(a).high); },
        py::arg("argument"), "The lowest and the highest value of an option's range.");
    m.def("option_refusal", &refusal, py::arg("argument"), py::arg("value"), py::arg("name"),
          "None when the option takes value, else the message that refuses it.");
    m.def(
        "option_host_text",
        [](options::Argument a, double value) {
            options::Text text;
            return std::string(options::host_refusal(options::rule(a), value, text));
        },
        py::arg("argument"), py::arg("value"), "What the host commands say of a value the option refuses.");
}

}  // namespace emd::python
