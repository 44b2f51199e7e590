// The engine's workspace record behind the opaque emd_workspace of emd.h.
#ifndef EMD_DRIVER_ENGINE_WORKSPACE_H
#define EMD_DRIVER_ENGINE_WORKSPACE_H

#include <cstddef>

#include "driver/multivariate_mean.h"
#include "driver/workspace.h"
#include "emd.h"

struct emd_workspace {
    emd::detail::Workspace arrays;
    std::size_t n = 0;
    int kind = EMD_REAL;
    int nbphases = 0;
    int threads = 1;
    // EMD_MULTIVARIATE: the signal's channels (noise channels come on top)
    // and the arrays of its mean, with the running residue sample by sample.
    int channels = 0;
    emd::detail::MultivariateArrays multivariate;
    emd::detail::HeapArray<double> multivariate_residue;
    std::size_t multivariate_residue_doubles = 0;
};

#endif  // EMD_DRIVER_ENGINE_WORKSPACE_H
