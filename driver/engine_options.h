// What the engine's real and complex decompositions read of an emd_options
// record: its checks, and the plan of the sifting driver made from it.
#ifndef EMD_DRIVER_ENGINE_OPTIONS_H
#define EMD_DRIVER_ENGINE_OPTIONS_H

#include "driver/sift.h"
#include "emd.h"

namespace emd::detail {

// Every field the decomposition reads within its rule, for a real or a
// complex signal (the complex kinds take fewer criteria and splines).
bool options_valid(const emd_options &options, bool complex) noexcept;

// The plan of checked options, on `threads` threads, at most max_imfs IMFs;
// index_instants when the instants are 0, 1, ..., n - 1 made by the engine.
Plan plan_of(const emd_options &options, int threads, int max_imfs, bool index_instants) noexcept;

}  // namespace emd::detail

#endif  // EMD_DRIVER_ENGINE_OPTIONS_H
