// white_noise_test(): each IMF's energy and mean period against the spread
// of white noise, by the engine, on rows the Python half has checked (a
// C-contiguous float64 matrix of IMFs, the residue already left out).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <vector>

#include "bindings.h"
#include "emd.h"
#include "engine_result.h"

namespace py = pybind11;

namespace emd::python {
namespace {

// (energy, period, bound, significant), one value per row.
py::tuple imf_significance(py::array_t<double, py::array::c_style> imfs, double alpha) {
    const auto rows = static_cast<py::ssize_t>(imfs.shape(0));
    const auto n = static_cast<std::size_t>(imfs.shape(1));
    std::vector<emd_significance> out(static_cast<std::size_t>(rows));
    const int status = emd_imf_significance(imfs.data(), n, static_cast<int>(rows), alpha, out.data());
    if (status != EMD_OK) raise_status(status);
    py::array_t<double> energy(rows), period(rows), bound(rows);
    py::array_t<bool> significant(rows);
    for (py::ssize_t k = 0; k < rows; ++k) {
        const emd_significance &s = out[static_cast<std::size_t>(k)];
        energy.mutable_at(k) = s.energy;
        period.mutable_at(k) = s.period;
        bound.mutable_at(k) = s.bound;
        significant.mutable_at(k) = s.significant != 0;
    }
    return py::make_tuple(energy, period, bound, significant);
}

}  // namespace

void bind_significance(py::module_ &m) {
    m.def("imf_significance", &imf_significance, py::arg("imfs"), py::arg("alpha"),
          "(energy, period, bound, significant) of checked IMF rows.");
}

}  // namespace emd::python
