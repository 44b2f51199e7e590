// emd_c._native: the compiled half of the emd_c package. The Python half
// checks the arguments against the library's option rules (exposed here)
// and names them in its messages; this half runs the engine with the
// interpreter's lock released.
#include "bindings.h"
#include "emd.h"

PYBIND11_MODULE(_native, m) {
    m.doc() = "Native calls of the emd_c package (use the functions of emd_c instead).";
    m.attr("__version__") = emd_version();
    emd::python::bind_decompose(m);
    emd::python::bind_mask_sift(m);
    emd::python::bind_ensemble(m);
    emd::python::bind_batch(m);
    emd::python::bind_multivariate(m);
    emd::python::bind_spectrum(m);
    emd::python::bind_significance(m);
    emd::python::bind_input(m);
    emd::python::bind_arguments(m);
}
