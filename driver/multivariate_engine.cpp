// The multivariate face of the engine (include/emd.h): checks, the noise
// channels, the layout of the rows, and the sifting driver.
#include <climits>
#include <cstdint>
#include <cmath>
#include <new>

#include "core/alloc.h"
#include "core/multivariate/directions.h"
#include "driver/engine_rows.h"
#include "driver/engine_workspace.h"
#include "driver/instants.h"
#include "driver/option_records.h"
#include "driver/row_bound.h"
#include "driver/sift.h"
#include "ensemble/noise.h"
#include "options/argument_rules.h"
#include "parallel/pool.h"

namespace emd::detail {
namespace {

// Channels a decomposition may have, noise channels included.
constexpr int kMostChannels = 1 << 16;

// Samples times channels below which the calling thread works alone.
constexpr std::size_t kSmallestShared = 1 << 16;

// Checks only the fields the chosen ending reads, so a stale threshold does not fail a
// fixed-iterations run. `channels` is the signal's own channel count, without noise channels.
bool options_valid(const emd_multivariate_options &o, int channels) noexcept {
    using options::accepts, options::rule, options::Argument;
    if (o.ending == EMD_STOPPING_TEST) {
        if (!accepts(rule(Argument::threshold), o.threshold)) return false;
        if (!accepts(rule(Argument::tolerance), o.tolerance)) return false;
        if (!accepts(rule(Argument::max_iterations), o.max_iterations)) return false;
    } else if (o.ending == EMD_FIXED_ITERATIONS) {
        if (!accepts(rule(Argument::multivariate_iterations), o.iterations)) return false;
    } else {
        return false;
    }
    if (!accepts(rule(Argument::nb_imfs), o.nb_imfs)) return false;
    // Zero directions is let through: run_multivariate then picks the default from the total
    // channel count.
    if (o.ndirs != 0 && !accepts(rule(Argument::ndirs), o.ndirs)) return false;
    // Compared by subtraction so that the sum cannot overflow. With 65530 signal channels, at most
    // 6 noise channels fit under the limit of 65536.
    if (!accepts(rule(Argument::noise_channels), o.noise_channels) || o.noise_channels > kMostChannels - channels)
        return false;
    if (o.noise_channels > 0 && !accepts(rule(Argument::channel_noise), o.noise)) return false;
    return accepts(rule(Argument::seed), static_cast<double>(o.seed));
}

// Stops at the first NaN or infinity. One such sample would spread through the projections into
// every channel's envelopes.
bool samples_finite(const double *x, std::size_t count) noexcept {
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(x[i])) return false;
    return true;
}

// The root mean square of every sample, summed in order.
double root_mean_square(const double *x, std::size_t count) noexcept {
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) sum += x[i] * x[i];
    return std::sqrt(sum / static_cast<double>(count));
}

// Rows from the driver, sample by sample over all Nt channels, written
// straight into the result in the caller's layout, the first N channels only.
class ChannelRows final : public RowSink {
public:
    ChannelRows(ResultRows &to, int n, int N, int Nt, int threads) noexcept
        : to_(to), n_(n), N_(N), Nt_(Nt), threads_(threads) {}
    bool add(const double *rows, int iterations) noexcept override {
        // A null row means there is nowhere to write, and returning false tells the driver so
        // before anything is counted as kept.
        double *const out = to_.next_row();
        if (out == nullptr) return false;
        const std::size_t n = static_cast<std::size_t>(n_);
        const int N = N_, Nt = Nt_;
        blocks_in_chunks(
            n, threads_,
            [=](std::size_t, std::size_t begin, std::size_t end) {
                // Turns sample-by-sample rows into channel-by-channel ones. With n = 1000, N = 3
                // and Nt = 5, channel 2 of sample 7 goes from rows[37] to out[2007]. Noise
                // channels 3 and 4 are never read. Chunks split the samples, so threads write
                // disjoint elements.
                for (int c = 0; c < N; ++c)
                    for (std::size_t i = begin; i < end; ++i)
                        out[static_cast<std::size_t>(c) * n + i] = rows[i * static_cast<std::size_t>(Nt) + c];
            },
            [](std::size_t) {});
        // The row is recorded with its iterations only once all its blocks are written.
        to_.keep(iterations);
        return true;
    }

private:
    ResultRows &to_;
    int n_, N_, Nt_, threads_;
};

// Runs every check and allocation before open_result, so an error returned earlier leaves the
// caller's result untouched. After that the signal and noise channels are sifted together, and
// ChannelRows drops the noise from the output.
int run_multivariate(emd_workspace *ws, const double *t, const double *x, const emd_multivariate_options *options,
                     emd_result *result) noexcept {
    if (ws == nullptr || x == nullptr || options == nullptr || result == nullptr) return EMD_ERR_ARGUMENT;
    if (ws->kind != EMD_MULTIVARIATE) return EMD_ERR_WORKSPACE;
    // Any one of the three fields being set means the caller supplies the storage, and then both
    // pointers are required. With all of them empty the library provides the rows.
    const bool caller_owned = result->imfs != nullptr || result->iterations != nullptr || result->capacity != 0;
    if (caller_owned && (result->imfs == nullptr || result->iterations == nullptr)) return EMD_ERR_ARGUMENT;
    const int N = ws->channels;
    if (!record_known(*options)) return EMD_ERR_OPTIONS;
    if (!options_valid(*options, N)) return EMD_ERR_ARGUMENT;
    const std::size_t n = ws->n;
    const int K = options->noise_channels;
    const int Nt = N + K;
    // Workspace creation bounded n by the signal's channels alone; the noise channels are known
    // only here. With n = 500000000, 4 channels pass there (limit 536870910), but one noise
    // channel lowers the limit to 429496728 and the call is refused.
    if (n > static_cast<std::size_t>(INT_MAX - 4) / static_cast<std::size_t>(Nt)) return EMD_ERR_SIZE;
    const int limit = imf_limit(n, options->nb_imfs);
    // One row more than the IMF limit, for the residue.
    if (caller_owned && result->capacity < limit + 1) return EMD_ERR_CAPACITY;
    if (t != nullptr && !instants_valid(t, n)) return EMD_ERR_INSTANTS;
    const std::size_t row_doubles = n * static_cast<std::size_t>(N);
    if (!samples_finite(x, row_doubles)) return EMD_ERR_SAMPLES;

    // A small signal is done before the workers would be woken.
    const int threads = n * static_cast<std::size_t>(Nt) < kSmallestShared ? 1 : resolve_threads(ws->threads);
    // Noise channels count as dimensions too, so the default follows Nt rather than N.
    const int directions = options->ndirs == 0 ? default_directions(Nt) : options->ndirs;
    const bool stopping_test = options->ending == EMD_STOPPING_TEST;
    MultivariateArrays &arrays = ws->multivariate;
    if (!arrays.prepare(static_cast<int>(n), Nt, directions, stopping_test)) return EMD_ERR_NO_MEMORY;
    Workspace &w = ws->arrays;
    // Has to be noted before t is replaced on the next line, after which it is no longer null.
    const bool index_instants = t == nullptr;
    t = instants_or_indices(w, t, n);
    if (t == nullptr) return EMD_ERR_NO_MEMORY;
    const std::size_t all_doubles = n * static_cast<std::size_t>(Nt);
    // The residue is kept between calls on one workspace, but its size depends on the noise
    // channels, which may change from call to call.
    if (!ws->multivariate_residue || ws->multivariate_residue_doubles != all_doubles) {
        ws->multivariate_residue = HeapArray<double>(all_doubles);
        // Recording zero after a failed allocation keeps the stored size in step with the buffer.
        ws->multivariate_residue_doubles = ws->multivariate_residue ? all_doubles : 0;
        if (!ws->multivariate_residue) return EMD_ERR_NO_MEMORY;
    }

    // The residue sample by sample: the signal's channels, then the noise's.
    double *const residue = ws->multivariate_residue.get();
    {
        const std::size_t stride = static_cast<std::size_t>(Nt);
        // The input lies channel by channel and the residue sample by sample, with Nt values per
        // sample. With Nt = 5, sample 7 starts at residue[35], its signal channels first.
        for (int c = 0; c < N; ++c)
            for (std::size_t i = 0; i < n; ++i) residue[i * stride + c] = x[static_cast<std::size_t>(c) * n + i];
        if (K > 0) {
            // The noise level is relative to the signal, with one root mean square over all N
            // channels: a noise of 0.5 and a root mean square of 4 multiply each draw by 2. A
            // signal of zeros therefore gets noise channels of zeros.
            const double scale = options->noise * root_mean_square(x, row_doubles);
            // The mean array holds n * Nt doubles, so one channel's n draws fit, and form_mean
            // clears it before adding envelopes.
            double *const draw = arrays.mean.get();  // free until the sifting starts
            for (int k = 0; k < K; ++k) {
                real_noise(options->seed, static_cast<std::uint64_t>(k), n, draw);
                for (std::size_t i = 0; i < n; ++i) residue[i * stride + N + k] = scale * draw[i];
            }
        }
    }

    // Settings of both endings are copied, though options_valid checked only those of the chosen
    // one; plan.ending decides which count.
    Plan plan;
    plan.threads = threads;
    plan.ending = stopping_test ? Ending::stopping_test : Ending::fixed_iterations;
    plan.stop[0] = options->threshold;
    // The tolerance is a share of the samples: at 0.25 with n = 1000, sifting an IMF may end once
    // no more than 250 samples are out of tolerance.
    plan.stop[1] = options->tolerance;
    plan.iterations = options->iterations;
    plan.max_iterations = options->max_iterations;
    plan.nb_imfs = options->nb_imfs;
    plan.max_imfs = limit;
    plan.index_instants = index_instants;
    plan.progress = options->progress;
    plan.progress_user = options->progress_user;

    open_result(*result, caller_owned, n, false);

    // Rows are sized for the N signal channels only, matching what ChannelRows writes. Both kinds
    // are built, but only the one picked below receives rows.
    CallerRows to_caller(*result, row_doubles, threads);
    LibraryRows to_library(*result, row_doubles, threads);
    ResultRows &to = caller_owned ? static_cast<ResultRows &>(to_caller) : static_cast<ResultRows &>(to_library);
    ChannelRows sink(to, static_cast<int>(n), N, Nt, threads);
    return close_result(sift_multivariate(arrays, w.scaled_instants, t, residue, plan, sink), *result, caller_owned);
}

}  // namespace
}  // namespace emd::detail

extern "C" {

// An unknown `ending` becomes fixed iterations here, whereas options_valid refuses one written
// into the record later. Defaults for both endings are filled in, so a caller can switch the
// ending without setting the rest.
EMD_ENGINE_API void emd_multivariate_options_init(emd_multivariate_options *options, int ending) noexcept {
    if (options == nullptr) return;
    *options = emd_multivariate_options{};
    options->size = sizeof(emd_multivariate_options);
    options->ending = ending == EMD_STOPPING_TEST ? EMD_STOPPING_TEST : EMD_FIXED_ITERATIONS;
    using emd::options::Argument, emd::options::default_count, emd::options::default_value;
    options->threshold = default_value(Argument::threshold);
    options->tolerance = default_value(Argument::tolerance);
    options->max_iterations = default_count(Argument::max_iterations);
    options->iterations = default_count(Argument::multivariate_iterations);
    options->noise = default_value(Argument::channel_noise);
}

// Clears the caller's pointer before the other checks, so a failure leaves it null. Only the shape
// is recorded here; run_multivariate prepares the sifting arrays when it first needs them.
EMD_ENGINE_API int emd_multivariate_workspace_create(emd_workspace **workspace, size_t n, int channels,
                                                     int threads) noexcept {
    if (workspace == nullptr) return EMD_ERR_ARGUMENT;
    *workspace = nullptr;
    if (channels < 1 || channels > emd::detail::kMostChannels || threads < 0) return EMD_ERR_ARGUMENT;
    // Dividing the limit avoids an overflowing product, and the channel check above rules out
    // division by zero.
    if (n == 0 || n > static_cast<size_t>(INT_MAX - 4) / static_cast<size_t>(channels)) return EMD_ERR_SIZE;
    // The function is noexcept, so a throwing allocation would end the program instead of
    // returning an error code.
    auto *ws = new (std::nothrow) emd_workspace;
    if (ws == nullptr) return EMD_ERR_NO_MEMORY;
    ws->n = n;
    ws->kind = EMD_MULTIVARIATE;
    ws->channels = channels;
    ws->threads = threads;
    *workspace = ws;
    return EMD_OK;
}

EMD_ENGINE_API int emd_decompose_multivariate(emd_workspace *workspace, const double *t, const double *x,
                                              const emd_multivariate_options *options,
                                              emd_result *result) noexcept {
    return emd::detail::run_multivariate(workspace, t, x, options, result);
}

}  // extern "C"
