// The commands emdc and emdc_fix: sifting IMFs out of a real signal.
#include "commands/command_frame.h"
#include "commands/decomposition.h"
#include "emd_c.h"

namespace emd::detail {
namespace {

CommandInput command_input(const emd_input &in) noexcept {
    CommandInput c;
    c.n = in.n;
    c.t = in.t;
    c.x = in.x;
    c.nb_imfs = in.nb_imfs;
    c.threshold = in.threshold;
    c.tolerance = in.tolerance;
    c.iterations = in.nb_iterations;
    return c;
}

}  // namespace
}  // namespace emd::detail

extern "C" {

// emdc(T, X [, STOP [, NB_IMFS]]): sift each candidate until the stopping
// test accepts it (at the latest after 1000 iterations).
EMD_API int int_emdc(char *fname) noexcept {
    static int bounds[2];
    using namespace emd::detail;
    return run_command(fname, bounds, 4, get_input, [fname](emd_input &in, int rhs, int lhs) noexcept {
        return decompose_for_host(fname, MeanKind::real_envelopes, Ending::stopping_test, command_input(in), rhs,
                                  lhs);
    });
}

// emdc_fix(T, X [, iterations [, NB_IMFS]]): sift each candidate a fixed
// number of times, fewer when it runs out of extrema.
EMD_API int int_emdc_fix(char *fname) noexcept {
    static int bounds[2];
    using namespace emd::detail;
    return run_command(fname, bounds, 4, get_input_fix, [fname](emd_input &in, int rhs, int lhs) noexcept {
        return decompose_for_host(fname, MeanKind::real_envelopes, Ending::fixed_iterations, command_input(in),
                                  rhs, lhs);
    });
}

}  // extern "C"
