// emd_sift(T, X, name, value, ...): the arguments read on this thread, the
// decomposition of emdc and emdc_fix run with the options given (on the
// engine's pool), and its rows written as emdc writes them: with the
// defaults, emdc's rows; with "criterion", "fixed", emdc_fix's.
#include "commands/sift_command.h"

#include "commands/command_frame.h"
#include "commands/decomposition.h"
#include "commands/sift_readers.h"
#include "gateway/host.h"

namespace emd::detail {

int int_emd_sift(char *fname) noexcept {
    static int bounds[2];
    if (!check_counts(fname, bounds, 2, sift_most_arguments())) return 0;
    const int rhs = com_.rhs;
    SciErr err{};
    SiftArguments in;
    if (!read_sift_arguments(pvApiCtx, fname, rhs, &err, in)) {
        printError(&err, 0);  // as the frame of the other commands does
        return 0;
    }
    in.options.t = in.t.get();
    in.options.x = in.x.get();
    const int lhs = com_.lhs;
    if (decompose_for_host(fname, MeanKind::real_envelopes, in.ending, in.options, rhs, lhs))
        publish_results(rhs, lhs);
    return 0;
}

}  // namespace emd::detail
