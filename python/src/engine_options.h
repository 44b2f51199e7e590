// The engine's option records filled from the checked values the Python
// half hands over, for one call and for a batch alike.
#ifndef EMD_PYTHON_ENGINE_OPTIONS_H
#define EMD_PYTHON_ENGINE_OPTIONS_H

#include "emd.h"

namespace emd::python {

// A decomposition's options, without a progress callback.
inline emd_options decompose_options(int ending, double threshold, double tolerance, int iterations, int nb_imfs,
                                     int nbphases, bool unsifted_ends, int spline, int criterion, double sd,
                                     int s_number, int max_iterations) noexcept {
    emd_options options;
    emd_options_init(&options, ending);
    options.threshold = threshold;
    options.tolerance = tolerance;
    options.iterations = iterations;
    options.nb_imfs = nb_imfs;
    options.nbphases = nbphases;
    options.unsifted_ends = unsifted_ends ? 1 : 0;
    options.spline = spline;
    options.criterion = criterion;
    options.sd = sd;
    options.s_number = s_number;
    options.max_iterations = max_iterations;
    return options;
}

// An ensemble's options, without a progress callback.
inline emd_ensemble_options ensemble_options(int method, double noise, int members, int iterations, int nb_imfs,
                                             unsigned long long seed, int nbphases, int threads,
                                             int spline) noexcept {
    emd_ensemble_options options;
    emd_ensemble_options_init(&options, method);
    options.noise = noise;
    options.ensemble = members;
    options.iterations = iterations;
    options.nb_imfs = nb_imfs;
    options.seed = seed;
    options.nbphases = nbphases;
    options.threads = threads;
    options.spline = spline;
    return options;
}

}  // namespace emd::python

#endif  // EMD_PYTHON_ENGINE_OPTIONS_H
