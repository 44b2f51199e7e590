// eemdc and ceemdanc: the arguments read, the ensemble run by the engine on
// the calling thread and the pool's workers, and the rows written as the
// host's results. Only this thread talks to the host.
#include <cstddef>

#include "commands/command_frame.h"
#include "commands/ensemble_commands.h"
#include "commands/ensemble_readers.h"
#include "commands/writers.h"
#include "core/alloc.h"
#include "core/diagnostics.h"
#include "emd.h"
#include "gateway/host.h"
#include "gateway/interrupt.h"
#include "gateway/warnings.h"

namespace emd::detail {
namespace {

// The eighth position is NBPHASES, which the reader refuses for a real X, so a real call with
// eight arguments passes the count and is turned down while its arguments are read.
constexpr int kMostArguments = 8;

// Frees the engine's rows when decompose returns, whichever return is taken. Copying is deleted
// because two guards holding the same rows would free them twice.
class ResultGuard {
public:
    ResultGuard() noexcept = default;
    ResultGuard(const ResultGuard &) = delete;
    ResultGuard &operator=(const ResultGuard &) = delete;
    ~ResultGuard() { emd_result_free(&result); }
    emd_result result{};
};

bool decompose(const char *fname, int method, const EnsembleArguments &in, int rhs, int lhs) noexcept {
    if (!fits_record_size(fname, in.n)) return false;
    // The init call has to come before the assignments, since it fills the same record and would
    // overwrite the values read from the user.
    emd_ensemble_options options;
    emd_ensemble_options_init(&options, method);
    options.noise = in.noise;
    options.ensemble = in.ensemble;
    options.iterations = in.iterations;
    options.nb_imfs = in.nb_imfs;
    options.seed = in.seed;
    options.nbphases = in.nbphases;
    options.threads = 0;  // the cores, or EMD_THREADS
    options.progress = stop_ensemble_at_host_interrupt;
    ResultGuard rows;
    const auto n = static_cast<std::size_t>(in.n);
    const int status = in.complex ? emd_ensemble_complex(in.t, in.x, n, &options, &rows.result)
                                  : emd_ensemble(in.t, in.x, n, &options, &rows.result);
    if (!engine_succeeded(fname, status)) return false;
    // Too many extrema is a warning and not a failure: the rows are still written below.
    if (rows.result.too_many_extrema != 0) show_warning(WarningChannel::console, kTooManyExtremaText, 1);
    return write_engine_results(rows.result, pvApiCtx, rhs, lhs);
}

int run(char *fname, int (&bounds)[2], int method) noexcept {
    return run_command(fname, bounds, kMostArguments, read_ensemble_arguments,
                       [&](EnsembleArguments &in, int rhs, int lhs) { return decompose(fname, method, in, rhs, lhs); });
}

}  // namespace

int int_eemdc(char *fname) noexcept {
    // The pair is static, so it outlives the call, and each command has its own.
    static int bounds[2];
    return run(fname, bounds, EMD_EEMD);
}

int int_ceemdanc(char *fname) noexcept {
    static int bounds[2];
    return run(fname, bounds, EMD_CEEMDAN);
}

}  // namespace emd::detail
