// Defensive reads of the arrays the Python half hands over: it has already
// made them contiguous float64 or complex128 vectors, so a mismatch here is
// a fault of the package, reported as TypeError rather than read past.
#ifndef EMD_PYTHON_CHECKED_ARRAYS_H
#define EMD_PYTHON_CHECKED_ARRAYS_H

#include <pybind11/complex.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <complex>
#include <cstddef>
#include <string>

namespace emd::python {

template <class Sample>
using Vector = pybind11::array_t<Sample, pybind11::array::c_style>;

// The samples of a non-empty vector x: n doubles (real) or n (re, im) pairs.
inline const double *signal_samples(const char *fname, const pybind11::array &x, bool complex) {
    const bool fits = complex ? pybind11::isinstance<Vector<std::complex<double>>>(x)
                              : pybind11::isinstance<Vector<double>>(x);
    if (!fits || x.ndim() != 1 || x.size() == 0)
        throw pybind11::type_error(std::string(fname) + ": x must be a non-empty contiguous vector of the kind's type");
    return static_cast<const double *>(x.data());
}

// The instants of n samples, or null for None (0, 1, ..., n - 1).
inline const double *instants_or_null(const char *fname, const pybind11::object &t, std::size_t n) {
    if (t.is_none()) return nullptr;
    if (!pybind11::isinstance<Vector<double>>(t) || pybind11::array(t).ndim() != 1 ||
        static_cast<std::size_t>(pybind11::array(t).size()) != n)
        throw pybind11::type_error(std::string(fname) + ": t must be None or a contiguous float64 vector as long as x");
    return static_cast<const double *>(pybind11::array(t).data());
}

}  // namespace emd::python

#endif  // EMD_PYTHON_CHECKED_ARRAYS_H
