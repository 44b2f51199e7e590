// emd_sift(T, X, name, value, ...): the arguments read on this thread, the
// decomposition of emdc and emdc_fix run with the options given (on the
// engine's pool), and its rows written as emdc writes them: with the
// defaults, emdc's rows; with "criterion", "fixed", emdc_fix's. With
// "masks", the engine's masked sifting with the same options instead.
#include "commands/sift_command.h"

#include <charconv>
#include <cmath>
#include <cstddef>

#include "commands/command_frame.h"
#include "commands/engine_held.h"
#include "commands/decomposition.h"
#include "commands/sift_readers.h"
#include "commands/writers.h"
#include "core/alloc.h"
#include "core/diagnostics.h"
#include "emd.h"
#include "gateway/host.h"
#include "gateway/interrupt.h"
#include "gateway/warnings.h"

namespace emd::detail {
namespace {

// The shortest text that reads back as v.
struct Number {
    char text[32];
    explicit Number(double v) noexcept { *std::to_chars(text, text + sizeof text - 1, v).ptr = '\0'; }
};

// What emd_mask_sift refuses once the reader has checked each value on its
// own: amplitudes that do not suit the masks, fs with T, a mask above the
// Nyquist frequency. Anything else keeps the engine's words.
void report_mask_refusal(const char *fname, const SiftArguments &in) noexcept {
    const SiftMasks &m = in.masks;
    if (m.amplitude_count > 1 && m.amplitude_count != m.count) {
        if (m.count == 0)
            Scierror(999, "%s: 'amplitude' must be one value with 'masks', 'auto'; it holds %d.\n", fname,
                     m.amplitude_count);
        else
            Scierror(999, "%s: 'amplitude' must be one value, or one per mask: it holds %d for %d masks.\n", fname,
                     m.amplitude_count, m.count);
        return;
    }
    if (m.fs != 0.0 && in.t_given) {
        Scierror(999, "%s: 'fs' applies to an empty T; with T, the masks are in cycles per unit of T.\n", fname);
        return;
    }
    // The engine's Nyquist frequency: fs / 2, or half the mean sampling rate.
    const int n = in.options.n;
    const double span = n < 2 ? 0.0 : in.t[static_cast<std::size_t>(n - 1)] - in.t[0];
    const double nyquist = m.fs > 0.0 ? m.fs / 2.0 : span > 0.0 ? (n - 1) / (2.0 * span) : HUGE_VAL;
    const char *source = m.fs > 0.0  ? "half of 'fs'"
                         : in.t_given ? "half the mean sampling rate of T"
                                      : "half a cycle per sample, T being empty and 'fs' not given";
    for (int k = 0; k < m.count; ++k) {
        const double f = m.frequencies[static_cast<std::size_t>(k)];
        if (f > nyquist) {
            Scierror(999, "%s: 'masks': %s is above the Nyquist frequency %s (%s).\n", fname, Number(f).text,
                     Number(nyquist).text, source);
            return;
        }
    }
    Scierror(999, "%s: %s.\n", fname, emd_strerror(EMD_ERR_ARGUMENT));
}

// The masked sifting of in, its rows written as the host's results; false
// when it created no result (it has said why).
bool mask_sift_for_host(const char *fname, const SiftArguments &in, int rhs, int lhs) noexcept {
    if (!fits_record_size(fname, in.options.n)) return false;
    const CommandInput &c = in.options;
    emd_options options;
    emd_options_init(&options, in.ending == Ending::fixed_iterations ? EMD_FIXED_ITERATIONS : EMD_STOPPING_TEST);
    options.threshold = c.threshold;
    options.tolerance = c.tolerance;
    options.iterations = c.iterations;
    options.nb_imfs = c.nb_imfs;
    options.criterion = c.criterion;
    options.sd = c.sd;
    options.s_number = c.s_number;
    options.max_iterations = c.max_iterations;
    options.spline = static_cast<int>(c.spline);
    options.progress = stop_at_host_interrupt;
    emd_mask_options masks;
    emd_mask_options_init(&masks);
    masks.masks = in.masks.frequencies.get();
    masks.mask_count = in.masks.count;
    masks.amplitudes = in.masks.amplitudes.get();
    masks.amplitude_count = in.masks.amplitude_count;
    masks.fs = in.masks.fs;
    masks.phases = in.masks.phases;

    EngineHeld held;
    const auto n = static_cast<std::size_t>(c.n);
    int status = emd_workspace_create(&held.workspace, n, EMD_REAL, 0, 0);  // threads: the cores, or EMD_THREADS
    // An empty T is the engine's null t: fs may then give the masks in Hz.
    if (status == EMD_OK)
        status = emd_mask_sift(held.workspace, in.t_given ? c.t : nullptr, c.x, &options, &masks, &held.result);
    // The working arrays go before the results are written.
    emd_workspace_free(held.workspace);
    held.workspace = nullptr;
    if (status == EMD_ERR_ARGUMENT) {
        report_mask_refusal(fname, in);
        return false;
    }
    if (!engine_succeeded(fname, status)) return false;
    show_warning(WarningChannel::console, kTooManyExtremaText, held.result.too_many_extrema);
    give_back_freed_memory();
    return write_engine_results(held.result, pvApiCtx, rhs, lhs);
}

}  // namespace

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
    const bool written = in.masks.on ? mask_sift_for_host(fname, in, rhs, lhs)
                                     : decompose_for_host(fname, MeanKind::real_envelopes, in.ending, in.options,
                                                          rhs, lhs);
    if (written) publish_results(rhs, lhs);
    return 0;
}

}  // namespace emd::detail
