// hht() and hilbert_spectrum(): instantaneous amplitude and frequency, and
// their accumulation on a time-frequency grid, by the engine on rows the
// Python half has already checked (a C-contiguous float64 or complex128
// matrix, one row per IMF; the spectrum leaves the last row out, a residue).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <complex>
#include <cstddef>
#include <memory>
#include <string>

#include "bindings.h"
#include "checked_arrays.h"
#include "emd.h"
#include "engine_result.h"

namespace py = pybind11;

namespace emd::python {
namespace {

// A borrowed view of a checked matrix, good only while the array it came from is alive. n counts
// samples, not doubles: a complex row holds 2 * n doubles, real and imaginary parts in turn.
struct Rows {
    const double *values;
    std::size_t n;
    int count;
    bool complex;
};

// Checks without converting, so values points into the caller's array. Anything but a non-empty
// two-dimensional matrix raises TypeError, with fname at the head of the message.
Rows checked_rows(const char *fname, const py::array &imfs) {
    // Kind 'c' covers every complex width; the isinstance test that follows then admits complex128
    // alone, so a complex64 matrix is refused and not misread as doubles.
    const bool complex = imfs.dtype().kind() == 'c';
    const bool fits = complex ? py::isinstance<py::array_t<std::complex<double>, py::array::c_style>>(imfs)
                              : py::isinstance<py::array_t<double, py::array::c_style>>(imfs);
    if (!fits || imfs.ndim() != 2 || imfs.size() == 0)
        throw py::type_error(std::string(fname) + ": imfs must be a non-empty C-contiguous matrix");
    return {static_cast<const double *>(imfs.data()), static_cast<std::size_t>(imfs.shape(1)),
            static_cast<int>(imfs.shape(0)), complex};
}

// (amplitude, frequency) of every row, each rows x n.
py::tuple hht(py::object t, py::array imfs, int method, int threads) {
    const Rows rows = checked_rows("hht", imfs);
    const double *instants = instants_or_null("hht", t, rows.n);
    const auto shown = static_cast<py::ssize_t>(rows.count), width = static_cast<py::ssize_t>(rows.n);
    // The outputs are numpy arrays that the engine fills in place. They are made, and their
    // pointers taken, while the lock is still held, because both steps work on Python objects.
    // They are float64 for complex rows too.
    py::array_t<double> amplitude({shown, width}), frequency({shown, width});
    double *amp = amplitude.mutable_data(), *freq = frequency.mutable_data();
    emd_hht_options options;
    emd_hht_options_init(&options);
    options.method = method;
    options.threads = threads;
    int status;
    {
        // From here to the end of the block only plain pointers and numbers are used, as the lock
        // is not held.
        py::gil_scoped_release unlocked;
        status = emd_hht_with(instants, rows.values, rows.n, rows.count, rows.complex ? 1 : 0, &options, amp, freq);
    }
    if (status != EMD_OK) raise_status(status);
    return py::make_tuple(amplitude, frequency);
}

// Owns the engine's spectrum arrays. The record starts zeroed, so the destructor has a defined
// value to work on even if the engine call fails, and copying is barred because two copies would
// free the same arrays.
struct OwnedSpectrum {
    emd_spectrum spectrum{};
    OwnedSpectrum() = default;
    OwnedSpectrum(const OwnedSpectrum &) = delete;
    OwnedSpectrum &operator=(const OwnedSpectrum &) = delete;
    ~OwnedSpectrum() { emd_spectrum_free(&spectrum); }
};

// (S, taxis, faxis, marginal), all four viewing the engine's arrays, which
// live as long as any of them. fmin = fmax = 0: the range chosen.
py::tuple hilbert_spectrum(py::object t, py::array imfs, int nb_freq, double fmin, double fmax, int nb_time,
                           bool log_frequency, bool energy, int method, int threads) {
    const Rows rows = checked_rows("hilbert_spectrum", imfs);
    const double *instants = instants_or_null("hilbert_spectrum", t, rows.n);
    emd_spectrum_options options;
    emd_spectrum_options_init(&options);
    options.nb_freq_bins = nb_freq;
    options.nb_time_bins = nb_time;
    options.fmin = fmin;
    options.fmax = fmax;
    // The engine's options are C fields, so the Python booleans are passed as 0 or 1.
    options.log_frequency = log_frequency ? 1 : 0;
    options.energy = energy ? 1 : 0;
    options.hht.method = method;
    options.hht.threads = threads;

    // On the heap because the record has to outlive this call: the arrays returned below go on
    // pointing into it.
    auto owned = std::make_unique<OwnedSpectrum>();
    int status;
    {
        py::gil_scoped_release unlocked;
        status = emd_hilbert_spectrum(instants, rows.values, rows.n, rows.count, rows.complex ? 1 : 0, &options,
                                      &owned->spectrum);
    }
    // Thrown while owned still holds the record, so a failed call frees it on the way out.
    if (status != EMD_OK) raise_status(status);

    const emd_spectrum &s = owned->spectrum;
    const auto nf = static_cast<py::ssize_t>(s.nb_freq_bins), nt = static_cast<py::ssize_t>(s.nb_time_bins);
    const auto item = static_cast<py::ssize_t>(sizeof(double));
    // The capsule becomes the base of all four arrays; each holds a reference to it, and the last
    // one to go deletes the record. owned lets go only once the capsule exists, so a throw in
    // between leaks nothing. s stays valid, since release() does not move or free the record.
    py::capsule keeper(owned.get(), [](void *p) { delete static_cast<OwnedSpectrum *>(p); });
    owned.release();
    // Row-major, one row per frequency bin, with strides in bytes: for nt = 100 a step in time is
    // 8 bytes and a step in frequency 800. Giving keeper as the base is what makes pybind11 view
    // the memory and not copy it.
    py::array_t<double> values({nf, nt}, {nt * item, item}, s.values, keeper);
    py::array_t<double> taxis(nt, s.time_axis, keeper);
    py::array_t<double> faxis(nf, s.freq_axis, keeper);
    py::array_t<double> marginal(nf, s.marginal, keeper);
    return py::make_tuple(values, taxis, faxis, marginal);
}

}  // namespace

// Besides the two wrappers, two engine functions are bound directly, so Python can look up a
// method's code and its minimum length before calling. As pybind11 matches names by position, each
// py::arg list must follow its function's parameter order.
void bind_spectrum(py::module_ &m) {
    m.def("hht", &hht, py::arg("t"), py::arg("imfs"), py::arg("method"), py::arg("threads"),
          "Amplitude and frequency of every row of checked rows.");
    m.def("hht_method_from_name", &emd_hht_method_from_name, py::arg("name"),
          "The engine's code of a frequency method, -1 for an unknown name.");
    m.def("hht_method_min_samples", &emd_hht_method_min_samples, py::arg("method"),
          "The fewest samples a real row needs for the method.");
    m.def("hilbert_spectrum", &hilbert_spectrum, py::arg("t"), py::arg("imfs"), py::arg("nb_freq"),
          py::arg("fmin"), py::arg("fmax"), py::arg("nb_time"), py::arg("log_frequency"), py::arg("energy"),
          py::arg("method"), py::arg("threads"),
          "The Hilbert spectrum of checked rows: (S, taxis, faxis, marginal).");
}

}  // namespace emd::python
