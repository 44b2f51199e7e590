// eemdc and ceemdanc: the arguments read, the ensemble run by the engine on
// the calling thread and the pool's workers, and the rows written as the
// host's results. Only this thread talks to the host.
#include <climits>
#include <cstddef>

#include "commands/command_frame.h"
#include "commands/ensemble_commands.h"
#include "commands/ensemble_readers.h"
#include "core/alloc.h"
#include "core/diagnostics.h"
#include "emd.h"
#include "gateway/host.h"
#include "gateway/interrupt.h"
#include "gateway/warnings.h"

namespace emd::detail {
namespace {

constexpr int kMostArguments = 8;

void report_no_memory_for_results() noexcept { Scierror(999, "%s", "Not enough memory for the results.\n"); }

// Result 1: the rows (column-major, complex when X is), result 2: the
// iterations of each IMF, summed over the members.
bool write_results(const emd_result &r, void *context, int rhs, int lhs) noexcept {
    const auto rows = static_cast<std::size_t>(r.rows);
    if (r.n != 0 && rows > static_cast<std::size_t>(INT_MAX) / r.n) {
        Scierror(999, "%d rows of %d samples make a result larger than the host can hold.\n", r.rows,
                 static_cast<int>(r.n));
        return false;
    }
    const std::size_t elements = rows * r.n;
    HeapArray<double> real(elements);
    HeapArray<double> imag;
    if (r.is_complex) imag = HeapArray<double>(elements);
    HeapArray<double> counts(rows > 0 ? rows - 1 : 0);
    if (!real || (r.is_complex && !imag) || !counts) {
        report_no_memory_for_results();
        return false;
    }
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j < r.n; ++j) {
            if (r.is_complex) {
                real[i + j * rows] = r.imfs[2 * (i * r.n + j)];
                imag[i + j * rows] = r.imfs[2 * (i * r.n + j) + 1];
            } else {
                real[i + j * rows] = r.imfs[i * r.n + j];
            }
        }
    }
    for (std::size_t i = 0; i + 1 < rows; ++i) counts[i] = static_cast<double>(r.iterations[i]);
    const int host_rows = r.rows, columns = static_cast<int>(r.n);
    if (r.is_complex)
        createComplexMatrixOfDouble(context, rhs + 1, host_rows, columns, real.get(), imag.get());
    else
        createMatrixOfDouble(context, rhs + 1, host_rows, columns, real.get());
    if (lhs > 1) createMatrixOfDouble(context, rhs + 2, 1, host_rows - 1, counts.get());
    return true;
}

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
    if (rows.result.too_many_extrema != 0) show_warning(WarningChannel::console, kTooManyExtremaText, 1);
    return write_results(rows.result, pvApiCtx, rhs, lhs);
}

int run(char *fname, int (&bounds)[2], int method) noexcept {
    return run_command(fname, bounds, kMostArguments, read_ensemble_arguments,
                       [&](EnsembleArguments &in, int rhs, int lhs) { return decompose(fname, method, in, rhs, lhs); });
}

}  // namespace

int int_eemdc(char *fname) noexcept {
    static int bounds[2];
    return run(fname, bounds, EMD_EEMD);
}

int int_ceemdanc(char *fname) noexcept {
    static int bounds[2];
    return run(fname, bounds, EMD_CEEMDAN);
}

}  // namespace emd::detail
