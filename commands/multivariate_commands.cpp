// memdc and memdc_fix: the arguments read, the decomposition run by the
// engine on the calling thread and the pool's workers, and the rows written
// as the host's results. Only this thread talks to the host.
//
// Result 1 is n x (N * rows): IMF k (the residue last) in columns
// k * N + 1 .. (k + 1) * N, in X's layout, so that matrix(imf, n, N, -1)
// is the n x N x rows hypermatrix of the rows; the host seam creates
// matrices only. Result 2: the iterations of each IMF.
#include <climits>
#include <cstddef>

#include "commands/command_frame.h"
#include "commands/engine_held.h"
#include "commands/multivariate_commands.h"
#include "commands/multivariate_readers.h"
#include "emd.h"
#include "gateway/host.h"
#include "gateway/interrupt.h"

namespace emd::detail {
namespace {

constexpr int kMostArguments = 5;

bool decompose(const char *fname, bool fixed, const MultivariateArguments &in, int rhs, int lhs) noexcept {
    if (!fits_record_size(fname, in.n)) return false;
    emd_multivariate_options options;
    emd_multivariate_options_init(&options, fixed ? EMD_FIXED_ITERATIONS : EMD_STOPPING_TEST);
    options.threshold = in.threshold;
    options.tolerance = in.tolerance;
    options.iterations = in.iterations;
    options.nb_imfs = in.nb_imfs;
    options.ndirs = in.ndirs;
    options.progress = stop_at_host_interrupt;
    EngineHeld held;
    const auto n = static_cast<std::size_t>(in.n);
    int status = emd_multivariate_workspace_create(&held.workspace, n, in.channels, 0);
    if (status == EMD_OK) status = emd_decompose_multivariate(held.workspace, in.t, in.x, &options, &held.result);
    if (!engine_succeeded(fname, status)) return false;
    const emd_result &r = held.result;
    const std::size_t columns = static_cast<std::size_t>(r.rows) * static_cast<std::size_t>(in.channels);
    if (columns > static_cast<std::size_t>(INT_MAX)) {
        Scierror(999, "%s: %d rows of %d channels make a result larger than the host can hold.\n", fname, r.rows,
                 in.channels);
        return false;
    }
    HeapArray<double> counts(r.rows > 1 ? static_cast<std::size_t>(r.rows - 1) : 1);
    if (!counts) {
        report_out_of_memory(fname);
        return false;
    }
    for (int k = 0; k + 1 < r.rows; ++k) counts[static_cast<std::size_t>(k)] = r.iterations[k];
    createMatrixOfDouble(pvApiCtx, rhs + 1, in.n, static_cast<int>(columns), r.imfs);
    if (lhs > 1) createMatrixOfDouble(pvApiCtx, rhs + 2, 1, r.rows - 1, counts.get());
    return true;
}

int run(char *fname, int (&bounds)[2], bool fixed) noexcept {
    return run_command(
        fname, bounds, kMostArguments,
        [=](void *context, int rhs, SciErr *err) { return read_multivariate_arguments(context, rhs, fixed, err); },
        [&](MultivariateArguments &in, int rhs, int lhs) { return decompose(fname, fixed, in, rhs, lhs); });
}

}  // namespace

int int_memdc(char *fname) noexcept {
    static int bounds[2];
    return run(fname, bounds, false);
}

int int_memdc_fix(char *fname) noexcept {
    static int bounds[2];
    return run(fname, bounds, true);
}

}  // namespace emd::detail
