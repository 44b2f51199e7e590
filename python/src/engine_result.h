// The engine's rows handed to numpy: the result record kept alive by the
// arrays over it (no copy), and the engine's statuses as Python exceptions.
#ifndef EMD_PYTHON_ENGINE_RESULT_H
#define EMD_PYTHON_ENGINE_RESULT_H

#include <pybind11/pybind11.h>

#include <memory>

#include "emd.h"

namespace emd::python {

// The engine's result, freed when the last array over its rows goes.
struct OwnedResult {
    emd_result result{};
    OwnedResult() = default;
    OwnedResult(const OwnedResult &) = delete;
    OwnedResult &operator=(const OwnedResult &) = delete;
    ~OwnedResult() { emd_result_free(&result); }
};

// MemoryError for EMD_ERR_NO_MEMORY, RuntimeError for a fault inside the
// engine, ValueError with the status's text for anything else.
[[noreturn]] void raise_status(int status);

// (imfs, iterations, too_many_extrema) over a filled result: imfs rows x n,
// float64 or complex128, viewing the engine's storage; iterations int32, one
// per row (0 for the residue).
pybind11::tuple result_tuple(std::unique_ptr<OwnedResult> owned);

}  // namespace emd::python

#endif  // EMD_PYTHON_ENGINE_RESULT_H
