// Arguments of eemdc and ceemdanc:
//   (T, X [, NOISE [, ENSEMBLE [, iterations [, NB_IMFS [, SEED [, NBPHASES]]]]]])
// for a real or a complex X. An empty matrix keeps an argument's default.
#ifndef EMD_COMMANDS_ENSEMBLE_READERS_H
#define EMD_COMMANDS_ENSEMBLE_READERS_H

#include "emd_c.h"

namespace emd::detail {

struct EnsembleArguments {
    int n = 0;
    bool complex = false;
    double *t = nullptr;  // n instants (generated for an empty T), owned by the caller after a read
    double *x = nullptr;  // n samples or n (re, im) pairs, owned likewise
    double noise = 0.2;
    int ensemble = 100;
    int iterations = 10;
    int nb_imfs = 0;      // 0: floor(log2 n) - 1
    unsigned long long seed = 0;
    int nbphases = 4;
};

// The reader protocol of the other commands: err->iErr is 0 on success; on
// failure the reader has reported and the record owns nothing.
EnsembleArguments read_ensemble_arguments(void *context, int nb_args, SciErr *err) noexcept;

}  // namespace emd::detail

#endif  // EMD_COMMANDS_ENSEMBLE_READERS_H
