// mask_sift(): masked sifting by the engine, on arrays and values the
// Python half has already checked (the masks and amplitudes as contiguous
// float64 vectors, or None).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <string>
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

// A float64 vector's values and count, or (null, 0) for None.
std::pair<const double *, int> values_or_none(const char *what, const py::object &v) {
    if (v.is_none()) return {nullptr, 0};
    if (!py::isinstance<Vector<double>>(v) || py::array(v).ndim() != 1)
        throw py::type_error(std::string("mask_sift: ") + what + " must be None or a contiguous float64 vector");
    const py::array a(v);
    return {static_cast<const double *>(a.data()), static_cast<int>(a.size())};
}

// Arguments: t (float64 or None), x (float64), masks and amplitudes
// (float64 or None), fs (0: none), phases, then the options of decompose().
// Returns (imfs, iterations, too_many_extrema).
py::tuple mask_sift(py::object t, py::array x, py::object masks, py::object amplitudes, double fs, int phases,
                    int ending, double threshold, double tolerance, int iterations, int nb_imfs, int threads,
                    int spline, int criterion, double sd, int s_number, int max_iterations) {
    const double *samples = signal_samples("mask_sift", x, false);
    const auto n = static_cast<std::size_t>(x.size());
    const double *instants = instants_or_null("mask_sift", t, n);
    emd_mask_options m;
    emd_mask_options_init(&m);
    std::tie(m.masks, m.mask_count) = values_or_none("masks", masks);
    std::tie(m.amplitudes, m.amplitude_count) = values_or_none("amplitudes", amplitudes);
    m.fs = fs;
    m.phases = phases;

    emd_options options = decompose_options(ending, threshold, tolerance, iterations, nb_imfs, 4, false, spline,
                                            criterion, sd, s_number, max_iterations);
    InterruptCheck interrupt;
    options.progress = InterruptCheck::progress;
    options.progress_user = &interrupt;

    auto owned = std::make_unique<OwnedResult>();
    int status;
    {
        py::gil_scoped_release unlocked;
        emd_workspace *raw = nullptr;
        status = emd_workspace_create(&raw, n, EMD_REAL, 0, threads);
        std::unique_ptr<emd_workspace, WorkspaceFree> workspace(raw);
        if (status == EMD_OK) status = emd_mask_sift(workspace.get(), instants, samples, &options, &m, &owned->result);
    }
    if (interrupt.raised()) throw py::error_already_set();
    if (status != EMD_OK) raise_status(status);
    return result_tuple(std::move(owned));
}

}  // namespace

void bind_mask_sift(py::module_ &m) {
    m.def("mask_sift", &mask_sift, py::arg("t"), py::arg("x"), py::arg("masks"), py::arg("amplitudes"),
          py::arg("fs"), py::arg("phases"), py::arg("ending"), py::arg("threshold"), py::arg("tolerance"),
          py::arg("iterations"), py::arg("nb_imfs"), py::arg("threads"), py::arg("spline"), py::arg("criterion"),
          py::arg("sd"), py::arg("s_number"), py::arg("max_iterations"),
          "Masked sifting of checked arrays; returns (imfs, iterations, too_many_extrema).");
}

}  // namespace emd::python
