/*
 * Turns what an engine call leaves behind into Python objects: a failed status into an exception,
 * a filled result into a tuple. Callers test the status first, then give up their OwnedResult,
 * whose ownership passes from the unique_ptr to a capsule that the imfs array refers to. Building
 * the tuple needs the interpreter's lock.
 */
#include "engine_result.h"

#include <pybind11/complex.h>
#include <pybind11/numpy.h>

#include <complex>
#include <new>
#include <stdexcept>
#include <string>

namespace py = pybind11;

namespace emd::python {

void raise_status(int status) {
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

py::tuple result_tuple(std::unique_ptr<OwnedResult> owned) {
    const emd_result &r = owned->result;
    const auto rows = static_cast<py::ssize_t>(r.rows);
    const auto width = static_cast<py::ssize_t>(r.n);
    // The counts are copied, so this array does not keep the engine's result alive.
    py::array_t<int> counts(rows);
    for (py::ssize_t k = 0; k < rows; ++k) counts.mutable_at(k) = r.iterations[k];
    double *data = r.imfs;
    const bool complex = r.is_complex != 0;
    const unsigned long long warnings = r.too_many_extrema;

    // release() waits until the capsule exists: if making it throws, owned still frees the result;
    // afterwards the capsule alone does.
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

}  // namespace emd::python
