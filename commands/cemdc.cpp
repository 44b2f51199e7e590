// The four complex-signal commands: cemdc, cemdc_fix, cemdc2 and cemdc2_fix.
//
// Two independent choices: the local mean (the complex envelope curves, or
// the real envelopes of the projections) and the end of sifting (the
// stopping test, at most 1000 iterations, or a fixed number of iterations).
#include "commands/command_frame.h"
#include "commands/decomposition.h"
#include "emd_c.h"

namespace emd::detail {
namespace {

int run(char *fname, int (&bounds)[2], MeanKind kind, Ending ending) noexcept {
    auto read = ending == Ending::stopping_test ? c_get_input : c_get_input_fix;
    return run_command(fname, bounds, 5, read, [&](c_emd_input &in, int rhs, int lhs) noexcept {
        CommandInput c;
        c.n = in.n;
        c.t = in.t;
        c.x = reinterpret_cast<double *>(in.x);
        c.nb_imfs = in.nb_imfs;
        // The fixed-iteration reader leaves the stop parameters unset.
        if (ending == Ending::stopping_test) {
            c.threshold = in.threshold;
            c.tolerance = in.tolerance;
        }
        c.iterations = in.nb_iterations;
        c.nbphases = in.nbphases;
        return decompose_for_host(fname, kind, ending, c, rhs, lhs);
    });
}

}  // namespace
}  // namespace emd::detail

extern "C" {

// fname: the command name; always returns 0 (failures reach the user
// through the host).
EMD_API int int_cemdc(char *fname) noexcept {
    static int bounds[2];
    return emd::detail::run(fname, bounds, emd::detail::MeanKind::complex_curves,
                            emd::detail::Ending::stopping_test);
}

EMD_API int int_cemdc_fix(char *fname) noexcept {
    static int bounds[2];
    return emd::detail::run(fname, bounds, emd::detail::MeanKind::complex_curves,
                            emd::detail::Ending::fixed_iterations);
}

EMD_API int int_cemdc2(char *fname) noexcept {
    static int bounds[2];
    return emd::detail::run(fname, bounds, emd::detail::MeanKind::complex_projections,
                            emd::detail::Ending::stopping_test);
}

EMD_API int int_cemdc2_fix(char *fname) noexcept {
    static int bounds[2];
    return emd::detail::run(fname, bounds, emd::detail::MeanKind::complex_projections,
                            emd::detail::Ending::fixed_iterations);
}

}  // extern "C"
