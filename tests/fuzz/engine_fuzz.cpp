// The engine's entry points within their contracts: a workspace of any
// kind, size and direction count, options at and past their limits, caller-
// or library-owned rows, a progress callback that may stop the run. Every
// call returns a status; on success the rows fit emd_rows_bound, and finite
// instants and samples give finite rows.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "emd.h"
#include "fuzz_bytes.h"

namespace {

[[noreturn]] void fault(const char *what, int status) {
    std::fprintf(stderr, "%s (status %d: %s)\n", what, status, emd_strerror(status));
    std::abort();
}

// The progress callback: asks to stop after `calls` calls when the input
// says so, and always once the work done passes a budget that keeps each
// input well under a second under the sanitizers (a stopping test that
// never passes sifts 1000 times per IMF).
struct Budget {
    long calls = -1;   // -1: never asked
    double work = 0;   // samples x directions sifted so far
    double per_iteration = 0;
};

int progress(void *user, int, int) {
    Budget &b = *static_cast<Budget *>(user);
    b.work += b.per_iteration;
    if (b.calls >= 0 && --b.calls < 0) return 1;
    return b.work > 2e6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    emdfuzz::Bytes in(data, size);
    const int kind = static_cast<int>(in.below(3));
    const bool complex = kind != EMD_REAL;
    const std::size_t n = 1 + (in.below(2) ? in.below(24) : in.byte() + in.below(2) * 256);
    const int nbphases = 1 + static_cast<int>(in.below(8));
    const int threads = static_cast<int>(in.below(3));

    emd_workspace *ws = nullptr;
    int status = emd_workspace_create(&ws, n, kind, nbphases, threads);
    if (status != EMD_OK) {
        if (ws != nullptr) fault("a failed workspace_create left a workspace", status);
        if (status != EMD_ERR_NO_MEMORY) fault("workspace refused", status);
        return 0;
    }

    emd_options options;
    emd_options_init(&options, static_cast<int>(in.below(2)));
    static const double stops[] = {0.05, 1e-300, 0.999999, 0.5, 0.0, 1.0, -0.1};
    options.threshold = stops[in.below(7)];
    options.tolerance = stops[in.below(7)];
    options.iterations = static_cast<int>(in.below(40)) - 2;
    static const int imfs[] = {0, 1, 2, 3, 500, -1, 2147483647};
    options.nb_imfs = imfs[in.below(7)];
    options.nbphases = in.below(8) == 0 ? nbphases + 1 : nbphases;
    Budget budget;
    budget.per_iteration = static_cast<double>(n) * (complex ? options.nbphases : 1);
    if (in.below(4) == 0) budget.calls = static_cast<long>(in.below(64));
    options.progress = progress;
    options.progress_user = &budget;

    const bool given_t = in.below(2);
    const std::vector<double> t = given_t ? in.instants(n) : std::vector<double>{};
    std::vector<double> x = in.values(complex ? 2 * n : n);

    emd_result result{};
    std::vector<double> rows;
    std::vector<int> iterations;
    if (in.below(2)) {
        const int capacity = emd_rows_bound(n, options.nb_imfs < 0 ? 0 : options.nb_imfs) - static_cast<int>(in.below(2));
        if (capacity > 0) {
            rows.assign(static_cast<std::size_t>(capacity) * (complex ? 2 * n : n), 0.0);
            iterations.assign(static_cast<std::size_t>(capacity), 0);
            result.imfs = rows.data();
            result.iterations = iterations.data();
            result.capacity = capacity;
        }
    }
    // A real signal may go through masked sifting instead: masks given (a
    // few out of range) or chosen, amplitudes given or not, 1 to 4 phases.
    const bool masked = !complex && in.below(3) == 2;
    static const double frequencies[] = {0.01, 0.1, 0.25, 0.5, 0.7, -1.0, NAN};
    static const double amplitudes[] = {0.0, 0.5, 1e3, -1.0};
    double mask_values[3], amplitude_values[3];
    emd_mask_options masks;
    emd_mask_options_init(&masks);
    if (masked) {
        masks.mask_count = static_cast<int>(in.below(4));
        for (int k = 0; k < masks.mask_count; ++k) mask_values[k] = frequencies[in.below(7)];
        masks.masks = masks.mask_count > 0 ? mask_values : nullptr;
        masks.amplitude_count = static_cast<int>(in.below(2) ? in.below(4) : 0);
        for (int k = 0; k < masks.amplitude_count; ++k) amplitude_values[k] = amplitudes[in.below(4)];
        masks.amplitudes = masks.amplitude_count > 0 ? amplitude_values : nullptr;
        masks.phases = 1 + static_cast<int>(in.below(4));
    }
    // Read last, so that earlier inputs decode as they did up to here.
    options.spline = static_cast<int>(in.below(4));
    options.criterion = static_cast<int>(in.below(3));
    if (std::getenv("EMD_FUZZ_VERBOSE") != nullptr)
        std::fprintf(stderr,
                     "kind %d n %zu nbphases %d/%d threads %d ending %d stop %g,%g iterations %d nb_imfs %d t %d "
                     "spline %d criterion %d\n",
                     kind, n, nbphases, options.nbphases, threads, options.ending, options.threshold,
                     options.tolerance, options.iterations, options.nb_imfs, given_t ? 1 : 0, options.spline,
                     options.criterion);
    const double *instants = given_t ? t.data() : nullptr;
    status = complex  ? emd_decompose_complex(ws, instants, x.data(), &options, &result)
             : masked ? emd_mask_sift(ws, instants, x.data(), &options, &masks, &result)
                      : emd_decompose(ws, instants, x.data(), &options, &result);
    if (masked && std::getenv("EMD_FUZZ_VERBOSE") != nullptr)
        std::fprintf(stderr, "masked: %d masks, %d amplitudes, %d phases: status %d\n", masks.mask_count,
                     masks.amplitude_count, masks.phases, status);
    if (status == EMD_OK || status == EMD_STOPPED) {
        const int bound = emd_rows_bound(n, options.nb_imfs);
        if (result.rows < 1 || result.rows > bound || result.n != n) fault("rows past the bound", status);
        bool finite_in = true;
        for (double v : t) finite_in = finite_in && std::isfinite(v);
        // Within 2^24 of the largest double the rows themselves may not fit.
        for (double v : x) finite_in = finite_in && std::fabs(v) <= 0x1p1000;
        const std::size_t doubles = static_cast<std::size_t>(result.rows) * (complex ? 2 * n : n);
        for (std::size_t k = 0; finite_in && k < doubles; ++k)
            if (!std::isfinite(result.imfs[k])) {
                if (std::getenv("EMD_FUZZ_VERBOSE") != nullptr)
                    for (std::size_t i = 0; i < x.size(); ++i)
                        std::fprintf(stderr, "  %.17g %.17g\n", i < t.size() ? t[i] : -1.0, x[i]);
                fault("finite arguments, non-finite rows", status);
            }
    } else if (result.rows != 0 || (result.owned && result.imfs != nullptr)) {
        fault("a refused call left rows", status);
    } else if (status == EMD_ERR_INTERNAL) {
        fault("internal fault", status);
    }
    emd_result_free(&result);
    emd_workspace_free(ws);
    return 0;
}
