// multivariate(): multivariate EMD of checked (channels, n) arrays by the
// engine; the rows come back in the engine's storage.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "bindings.h"
#include "emd.h"
#include "engine_result.h"
#include "interrupt.h"

namespace py = pybind11;

namespace emd::python {
namespace {

using Matrix = py::array_t<double, py::array::c_style>;

// Lets a unique_ptr own the workspace, so that it is freed on every way out of the block that
// creates it.
struct WorkspaceFree {
    void operator()(emd_workspace *w) const noexcept { emd_workspace_free(w); }
};

// x: C-contiguous float64 (channels, n); t: None or float64 (n). Returns
// (imfs, iterations, too_many_extrema) with imfs (rows, channels * n), to be
// viewed as (rows, channels, n).
py::tuple multivariate(py::object t, py::array x, int ending, double threshold, double tolerance,
                       int max_iterations, int iterations, int nb_imfs, int ndirs, int noise_channels, double noise,
                       unsigned long long seed, int threads) {
    // isinstance only tests the dtype and the contiguity flag and converts nothing, so the engine
    // reads the caller's own memory. Matrix says nothing of the number of dimensions, hence the
    // separate ndim test; a size of 0 catches either dimension being empty.
    if (!py::isinstance<Matrix>(x) || x.ndim() != 2 || x.size() == 0)
        throw py::type_error("multivariate: x must be a non-empty contiguous float64 (channels, n) array");
    const auto channels = static_cast<int>(x.shape(0));
    const auto n = static_cast<std::size_t>(x.shape(1));
    const double *instants = nullptr;
    if (!t.is_none()) {
        if (!py::isinstance<Matrix>(t) || py::array(t).ndim() != 1 || static_cast<std::size_t>(py::array(t).size()) != n)
            throw py::type_error("multivariate: t must be None or a contiguous float64 vector of n instants");
        // The temporary py::array is just another reference to the array t holds, so the pointer
        // stays good while t lives, which is until this function returns.
        instants = static_cast<const double *>(py::array(t).data());
    }
    emd_multivariate_options options;
    // The defaults go in first, so that the assignments below override them and not the reverse.
    emd_multivariate_options_init(&options, ending);
    options.threshold = threshold;
    options.tolerance = tolerance;
    options.max_iterations = max_iterations;
    options.iterations = iterations;
    options.nb_imfs = nb_imfs;
    options.ndirs = ndirs;
    options.noise_channels = noise_channels;
    options.noise = noise;
    options.seed = seed;
    InterruptCheck interrupt;
    // The engine gets a bare pointer to the local interrupt, which must therefore outlive the
    // decomposition. The callback takes the interpreter's lock itself when it needs it.
    options.progress = InterruptCheck::progress;
    options.progress_user = &interrupt;

    auto owned = std::make_unique<OwnedResult>();
    const auto *samples = static_cast<const double *>(x.data());
    int status;
    {
        // No Python object may be touched in this block. The workspace is declared after unlocked,
        // so it is destroyed first, before the lock is taken back; if creation leaves raw null,
        // the unique_ptr has nothing to free.
        py::gil_scoped_release unlocked;
        emd_workspace *raw = nullptr;
        status = emd_multivariate_workspace_create(&raw, n, channels, threads);
        std::unique_ptr<emd_workspace, WorkspaceFree> workspace(raw);
        if (status == EMD_OK)
            status = emd_decompose_multivariate(workspace.get(), instants, samples, &options, &owned->result);
    }
    // Tested before the status: a handler that raised has left its Python exception set, and
    // error_already_set carries that one on, where raise_status() would replace KeyboardInterrupt
    // by an error about the status.
    if (interrupt.raised()) throw py::error_already_set();
    if (status != EMD_OK) raise_status(status);
    // A row holds every channel: the arrays over it are channels * n wide.
    owned->result.n = n * static_cast<std::size_t>(channels);
    // With 3 channels of 1000 samples the width is now 3000, and result_tuple() takes both the
    // shape and the row stride from it.
    return result_tuple(std::move(owned));
}

}  // namespace

// pybind11 pairs these names with the parameters by position, so the list must keep the function's
// order: swapping two int names would still compile and would pass each value to the wrong
// parameter.
void bind_multivariate(py::module_ &m) {
    m.def("multivariate", &multivariate, py::arg("t"), py::arg("x"), py::arg("ending"), py::arg("threshold"),
          py::arg("tolerance"), py::arg("max_iterations"), py::arg("iterations"), py::arg("nb_imfs"),
          py::arg("ndirs"), py::arg("noise_channels"), py::arg("noise"), py::arg("seed"), py::arg("threads"),
          "Decompose a checked (channels, n) array; returns (imfs, iterations, too_many_extrema).");
}

}  // namespace emd::python
