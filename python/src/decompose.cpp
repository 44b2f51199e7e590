// decompose(): one whole decomposition by the engine, on arrays the Python
// half has already checked (contiguous float64 or complex128, instants
// strictly increasing or absent). The rows come back in the engine's own
// storage, which the returned array keeps alive: no copy of the result.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <utility>

#include "bindings.h"
#include "checked_arrays.h"
#include "emd.h"
#include "engine_options.h"
#include "engine_result.h"
#include "interrupt.h"

namespace py = pybind11;

namespace emd::python {
namespace {

struct WorkspaceFree {
    void operator()(emd_workspace *w) const noexcept { emd_workspace_free(w); }
};
using Workspace = std::unique_ptr<emd_workspace, WorkspaceFree>;

// Arguments, in order: kind (emd_kind), t (float64 or None), x (float64 for
// EMD_REAL, complex128 otherwise), ending (emd_ending), threshold,
// tolerance, iterations, nb_imfs, nbphases, threads, unsifted_ends (a
// residue that passes the stopping test unsifted ends the decomposition),
// spline (emd_spline), criterion (emd_criterion), sd, s_number, max_iterations.
// Returns (imfs, iterations, too_many_extrema).
py::tuple decompose(int kind, py::object t, py::array x, int ending, double threshold,
                    double tolerance, int iterations, int nb_imfs, int nbphases, int threads, bool unsifted_ends,
                    int spline, int criterion, double sd, int s_number, int max_iterations) {
    const bool complex = kind != EMD_REAL;
    const double *samples = signal_samples("decompose", x, complex);
    const auto n = static_cast<std::size_t>(x.size());
    const double *instants = instants_or_null("decompose", t, n);

    emd_options options =
        decompose_options(ending, threshold, tolerance, iterations, nb_imfs, nbphases, unsifted_ends, spline,
                          criterion, sd, s_number, max_iterations);
    InterruptCheck interrupt;
    options.progress = InterruptCheck::progress;
    options.progress_user = &interrupt;

    auto owned = std::make_unique<OwnedResult>();
    int status;
    {
        py::gil_scoped_release unlocked;
        emd_workspace *raw = nullptr;
        status = emd_workspace_create(&raw, n, kind, nbphases, threads);
        Workspace workspace(raw);
        if (status == EMD_OK) {
            status = complex ? emd_decompose_complex(workspace.get(), instants, samples, &options, &owned->result)
                             : emd_decompose(workspace.get(), instants, samples, &options, &owned->result);
        }
    }
    if (interrupt.raised()) throw py::error_already_set();
    if (status != EMD_OK) raise_status(status);

    return result_tuple(std::move(owned));
}

// t (float64 or None), x (float64), spline (emd_spline): (upper, lower), the
// envelopes one sifting iteration forms.
py::tuple envelopes(py::object t, py::array x, int spline) {
    const double *samples = signal_samples("envelopes", x, false);
    const auto n = static_cast<std::size_t>(x.size());
    const double *instants = instants_or_null("envelopes", t, n);
    py::array_t<double> upper(static_cast<py::ssize_t>(n)), lower(static_cast<py::ssize_t>(n));
    const int status = emd_envelopes(instants, samples, n, spline, upper.mutable_data(), lower.mutable_data());
    if (status != EMD_OK) raise_status(status);
    return py::make_tuple(upper, lower);
}

}  // namespace

void bind_decompose(py::module_ &m) {
    m.def("decompose", &decompose, py::arg("kind"), py::arg("t"), py::arg("x"), py::arg("ending"),
          py::arg("threshold"), py::arg("tolerance"), py::arg("iterations"), py::arg("nb_imfs"),
          py::arg("nbphases"), py::arg("threads"), py::arg("unsifted_ends"), py::arg("spline"),
          py::arg("criterion"), py::arg("sd"), py::arg("s_number"), py::arg("max_iterations"),
          "Decompose checked arrays; returns (imfs, iterations, too_many_extrema).");
    m.def("envelopes", &envelopes, py::arg("t"), py::arg("x"), py::arg("spline"),
          "Upper and lower envelopes of a checked real signal.");
    m.def("spline_from_name", &emd_spline_from_name, py::arg("name"));
    m.def("rows_bound", &emd_rows_bound, py::arg("n"), py::arg("nb_imfs"));
    m.attr("REAL") = static_cast<int>(EMD_REAL);
    m.attr("COMPLEX_CURVES") = static_cast<int>(EMD_COMPLEX_CURVES);
    m.attr("COMPLEX_PROJECTIONS") = static_cast<int>(EMD_COMPLEX_PROJECTIONS);
    m.attr("STOPPING_TEST") = static_cast<int>(EMD_STOPPING_TEST);
    m.attr("FIXED_ITERATIONS") = static_cast<int>(EMD_FIXED_ITERATIONS);
    m.attr("THRESHOLD") = static_cast<int>(EMD_THRESHOLD);
    m.attr("CAUCHY") = static_cast<int>(EMD_CAUCHY);
    m.attr("S_NUMBER") = static_cast<int>(EMD_S_NUMBER);
}

}  // namespace emd::python
