// ensemble(): EEMD or improved CEEMDAN of a real or complex signal by the
// engine, on arrays the Python half has already checked. The members run
// on the engine's threads with the interpreter's lock released; Ctrl-C is
// seen through the ensemble's progress callback.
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

// Arguments, in order: method (emd_ensemble_method), t (float64 or None), x
// (float64 or complex128), noise, ensemble, iterations, nb_imfs (0: the
// default count), seed, nbphases (complex x), threads, spline (emd_spline, real x). Returns (imfs,
// iterations, too_many_extrema).
py::tuple ensemble(int method, py::object t, py::array x, double noise, int members, int iterations, int nb_imfs,
                   unsigned long long seed, int nbphases, int threads, int spline) {
    const bool complex = x.dtype().kind() == 'c';
    const double *samples = signal_samples("ensemble", x, complex);
    const auto n = static_cast<std::size_t>(x.size());
    const double *instants = instants_or_null("ensemble", t, n);

    emd_ensemble_options options = ensemble_options(method, noise, members, iterations, nb_imfs, seed, nbphases,
                                                    threads, spline);
    InterruptCheck interrupt;
    options.progress = InterruptCheck::ensemble_progress;
    options.progress_user = &interrupt;

    auto owned = std::make_unique<OwnedResult>();
    int status;
    {
        py::gil_scoped_release unlocked;
        status = complex ? emd_ensemble_complex(instants, samples, n, &options, &owned->result)
                         : emd_ensemble(instants, samples, n, &options, &owned->result);
    }
    if (interrupt.raised()) throw py::error_already_set();
    if (status != EMD_OK) raise_status(status);
    return result_tuple(std::move(owned));
}

}  // namespace

void bind_ensemble(py::module_ &m) {
    m.def("ensemble", &ensemble, py::arg("method"), py::arg("t"), py::arg("x"), py::arg("noise"),
          py::arg("ensemble"), py::arg("iterations"), py::arg("nb_imfs"), py::arg("seed"), py::arg("nbphases"),
          py::arg("threads"), py::arg("spline"),
          "Ensemble decomposition of checked arrays; returns (imfs, iterations, too_many_extrema).");
    m.def("ensemble_default_imfs", &emd_ensemble_default_imfs, py::arg("n"));
    m.attr("EEMD") = static_cast<int>(EMD_EEMD);
    m.attr("CEEMDAN") = static_cast<int>(EMD_CEEMDAN);
}

}  // namespace emd::python
