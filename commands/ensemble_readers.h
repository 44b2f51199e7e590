// Arguments of eemdc and ceemdanc:
//   (T, X [, NOISE [, ENSEMBLE [, iterations [, NB_IMFS [, SEED [, NBPHASES]]]]]])
// for a real or a complex X. An empty matrix keeps an argument's default.
#ifndef EMD_COMMANDS_ENSEMBLE_READERS_H
#define EMD_COMMANDS_ENSEMBLE_READERS_H

#include "emd_c.h"
#include "options/argument_rules.h"

namespace emd::detail {

struct EnsembleArguments {
    int n = 0;
    bool complex = false;
    double *t = nullptr;  // n instants (generated for an empty T), owned by the caller after a read
    double *x = nullptr;  // n samples or n (re, im) pairs, owned likewise
    double noise = options::default_value(options::Argument::noise);
    int ensemble = options::default_count(options::Argument::ensemble);
    int iterations = options::default_count(options::Argument::iterations);
    int nb_imfs = options::default_count(options::Argument::ensemble_nb_imfs);  // 0: floor(log2 n) - 1
    unsigned long long seed = static_cast<unsigned long long>(options::default_value(options::Argument::seed));
    int nbphases = options::default_count(options::Argument::nbphases);
};

// The reader protocol of the other commands: err->iErr is 0 on success; on
// failure the reader has reported and the record owns nothing.
EnsembleArguments read_ensemble_arguments(void *context, int nb_args, SciErr *err) noexcept;

}  // namespace emd::detail

#endif  // EMD_COMMANDS_ENSEMBLE_READERS_H
