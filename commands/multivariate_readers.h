// Arguments of memdc and memdc_fix:
//   memdc(T, X [, STOP [, NB_IMFS [, NDIRS]]])
//   memdc_fix(T, X [, iterations [, NB_IMFS [, NDIRS]]])
// X is n x N, one column a channel (a row is taken as one channel). An
// empty matrix keeps an argument's default.
#ifndef EMD_COMMANDS_MULTIVARIATE_READERS_H
#define EMD_COMMANDS_MULTIVARIATE_READERS_H

#include "emd_c.h"

namespace emd::detail {

struct MultivariateArguments {
    int n = 0;
    int channels = 0;
    double *t = nullptr;  // n instants (generated for an empty T), owned by the caller after a read
    double *x = nullptr;  // channels x n samples, channel after channel, owned likewise
    double threshold = 0.05;
    double tolerance = 0.05;
    int iterations = 10;
    int nb_imfs = 0;
    int ndirs = 0;        // 0: max(64, 2N)
};

// The reader protocol of the other commands: err->iErr is 0 on success; on
// failure the reader has reported and the record owns nothing. fixed: the
// third argument is the iteration count, else STOP.
MultivariateArguments read_multivariate_arguments(void *context, int nb_args, bool fixed, SciErr *err) noexcept;

}  // namespace emd::detail

#endif  // EMD_COMMANDS_MULTIVARIATE_READERS_H
