// What the six commands and emd_sift share once their arguments are read: the engine's
// driver on a fresh workspace, its status and diagnostics turned into the
// host's messages, and the rows written as the host's results.
#ifndef EMD_COMMANDS_DECOMPOSITION_H
#define EMD_COMMANDS_DECOMPOSITION_H

#include "core/spline/shaped.h"
#include "driver/workspace.h"
#include "emd.h"
#include "options/argument_rules.h"

namespace emd::detail {

// The arguments as a reader checked them.
struct CommandInput {
    int n = 0;
    const double *t = nullptr;  // n instants (the readers generate them for an empty T)
    double *x = nullptr;        // n samples, or n (re, im) pairs; the reader's copy, used as the residue
    int nb_imfs = 0;
    double threshold = 0.0;     // stopping test
    double tolerance = 0.0;
    int iterations = 0;         // fixed ending
    int nbphases = 0;           // complex means
    // The sifting options of emd_sift; the six commands keep these defaults.
    int criterion = EMD_THRESHOLD;
    double sd = options::default_value(options::Argument::sd);
    int s_number = options::default_count(options::Argument::s_number);
    int max_iterations = options::default_count(options::Argument::max_iterations);
    SplineKind spline = SplineKind::natural;
};

// Decomposes and writes result 1 (and 2 when lhs > 1) at host positions
// rhs + 1 and rhs + 2. False when it created no result (it has said why).
bool decompose_for_host(const char *fname, MeanKind kind, Ending ending, const CommandInput &in, int rhs,
                        int lhs) noexcept;

}  // namespace emd::detail

#endif  // EMD_COMMANDS_DECOMPOSITION_H
