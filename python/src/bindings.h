// The native part of the Python package: one registration function per
// family of calls, each in its own file, all added to one module.
#ifndef EMD_PYTHON_BINDINGS_H
#define EMD_PYTHON_BINDINGS_H

#include <pybind11/pybind11.h>

namespace emd::python {

// decompose(): the six commands' decompositions over the engine.
void bind_decompose(pybind11::module_ &m);

// mask_sift(): masked sifting over the engine.
void bind_mask_sift(pybind11::module_ &m);

// ensemble(): EEMD and CEEMDAN over the engine.
void bind_ensemble(pybind11::module_ &m);

// decompose_many() and ensemble_many(): batches of signals across threads.
void bind_batch(pybind11::module_ &m);

// hht() and hilbert_spectrum(): the Hilbert spectrum over the engine.
void bind_spectrum(pybind11::module_ &m);

// imf_significance(): the white-noise test of IMFs over the engine.
void bind_significance(pybind11::module_ &m);

// multivariate(): multivariate EMD over the engine.
void bind_multivariate(pybind11::module_ &m);

// parse_signal(): the shell tool's reader of tables and sound files.
void bind_input(pybind11::module_ &m);

// Argument, option_default(), option_refusal(): the library's option rules.
void bind_arguments(pybind11::module_ &m);

}  // namespace emd::python

#endif  // EMD_PYTHON_BINDINGS_H
