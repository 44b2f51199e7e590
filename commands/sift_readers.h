// Arguments of emd_sift(T, X, name, value, ...): T and X as emdc takes
// them, then pairs of an option's name and its value.
#ifndef EMD_COMMANDS_SIFT_READERS_H
#define EMD_COMMANDS_SIFT_READERS_H

#include "commands/decomposition.h"
#include "core/alloc.h"
#include "emd_c.h"

namespace emd::detail {

// The arguments as read, the options at their defaults unless given.
struct SiftArguments {
    HeapArray<double> t;  // n instants (generated for an empty T)
    HeapArray<double> x;  // n samples: the decomposition's residue
    Ending ending = Ending::stopping_test;
    CommandInput options;  // t and x unset: the caller points them at the arrays above
};

// The most arguments emd_sift takes: T, X and each option once.
int sift_most_arguments() noexcept;

// True with every argument read and checked; false after reporting (the
// host's code in err, or 999), with nothing computed.
bool read_sift_arguments(void *context, const char *fname, int nb_args, SciErr *err, SiftArguments &out) noexcept;

}  // namespace emd::detail

#endif  // EMD_COMMANDS_SIFT_READERS_H
