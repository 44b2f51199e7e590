// decompose(): one whole decomposition by the engine, on arrays the Python
// half has already checked (contiguous float64 or complex128, instants
// strictly increasing or absent). The rows come back in the engine's own
// storage, which the returned array keeps alive: no copy of the result.
#include <pybind11/complex.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <complex>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include "bindings.h"
#include "emd.h"
#include "interrupt.h"

namespace py = pybind11;

namespace emd::python {
namespace {

struct WorkspaceFree {
    void operator()(emd_workspace *w) const noexcept { emd_workspace_free(w); }
};
using Workspace = std::unique_ptr<emd_workspace, WorkspaceFree>;

// The engine's result, freed when the last array over its rows goes.
struct OwnedResult {
    emd_result result{};
    OwnedResult() = default;
    OwnedResult(const OwnedResult &) = delete;
    OwnedResult &operator=(const OwnedResult &) = delete;
    ~OwnedResult() { emd_result_free(&result); }
};

[[noreturn]] void raise_status(int status) {
    const std::string text = emd_strerror(status);
    switch (status) {
    case EMD_ERR_NO_MEMORY:
        throw std::bad_alloc();
    case EMD_ERR_INTERNAL:
        throw std::runtime_error(text);
    default:
        throw py::value_error(text);
    }
}

template <class Sample>
using Vector = py::array_t<Sample, py::array::c_style>;

// Arguments, in order: kind (emd_kind), t (float64 or None), x (float64 for
// EMD_REAL, complex128 otherwise), ending (emd_ending), threshold,
// tolerance, iterations, nb_imfs, nbphases, threads. Returns (imfs,
// iterations, too_many_extrema).
py::tuple decompose(int kind, py::object t, py::array x, int ending, double threshold,
                    double tolerance, int iterations, int nb_imfs, int nbphases, int threads) {
    const bool complex = kind != EMD_REAL;
    // Defensive: the Python half hands over arrays of exactly these types.
    const bool x_fits = complex ? py::isinstance<Vector<std::complex<double>>>(x) : py::isinstance<Vector<double>>(x);
    if (!x_fits || x.ndim() != 1 || x.size() == 0)
        throw py::type_error("decompose: x must be a non-empty contiguous vector of the kind's type");
    const auto n = static_cast<std::size_t>(x.size());
    const double *instants = nullptr;
    if (!t.is_none()) {
        if (!py::isinstance<Vector<double>>(t) || py::array(t).ndim() != 1 ||
            static_cast<std::size_t>(py::array(t).size()) != n)
            throw py::type_error("decompose: t must be None or a contiguous float64 vector as long as x");
        instants = static_cast<const double *>(py::array(t).data());
    }

    emd_options options;
    emd_options_init(&options, ending);
    options.threshold = threshold;
    options.tolerance = tolerance;
    options.iterations = iterations;
    options.nb_imfs = nb_imfs;
    options.nbphases = nbphases;
    InterruptCheck interrupt;
    options.progress = InterruptCheck::progress;
    options.progress_user = &interrupt;

    auto owned = std::make_unique<OwnedResult>();
    const auto *samples = static_cast<const double *>(x.data());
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

    const emd_result &r = owned->result;
    const auto rows = static_cast<py::ssize_t>(r.rows);
    const auto width = static_cast<py::ssize_t>(r.n);
    py::array_t<int> counts(rows);
    for (py::ssize_t k = 0; k < rows; ++k) counts.mutable_at(k) = r.iterations[k];
    double *data = r.imfs;
    const unsigned long long warnings = r.too_many_extrema;

    py::capsule keeper(owned.get(), [](void *p) { delete static_cast<OwnedResult *>(p); });
    owned.release();
    py::array imfs;
    if (complex) {
        const auto item = static_cast<py::ssize_t>(sizeof(std::complex<double>));
        imfs = py::array_t<std::complex<double>>({rows, width}, {width * item, item},
                                                 reinterpret_cast<std::complex<double> *>(data), keeper);
    } else {
        const auto item = static_cast<py::ssize_t>(sizeof(double));
        imfs = py::array_t<double>({rows, width}, {width * item, item}, data, keeper);
    }
    return py::make_tuple(imfs, counts, warnings);
}

}  // namespace

void bind_decompose(py::module_ &m) {
    m.def("decompose", &decompose, py::arg("kind"), py::arg("t"), py::arg("x"), py::arg("ending"),
          py::arg("threshold"), py::arg("tolerance"), py::arg("iterations"), py::arg("nb_imfs"),
          py::arg("nbphases"), py::arg("threads"),
          "Decompose checked arrays; returns (imfs, iterations, too_many_extrema).");
    m.def("rows_bound", &emd_rows_bound, py::arg("n"), py::arg("nb_imfs"));
    m.attr("REAL") = static_cast<int>(EMD_REAL);
    m.attr("COMPLEX_CURVES") = static_cast<int>(EMD_COMPLEX_CURVES);
    m.attr("COMPLEX_PROJECTIONS") = static_cast<int>(EMD_COMPLEX_PROJECTIONS);
    m.attr("STOPPING_TEST") = static_cast<int>(EMD_STOPPING_TEST);
    m.attr("FIXED_ITERATIONS") = static_cast<int>(EMD_FIXED_ITERATIONS);
}

}  // namespace emd::python
