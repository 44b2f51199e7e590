// The C face of the ensembles (include/emd.h): checks what a native caller
// hands over, resolves the defaults, and hands the rows back.
#include <climits>
#include <cmath>
#include <cstring>

#include "core/alloc.h"
#include "driver/instants.h"
#include "driver/option_records.h"
#include "driver/row_bound.h"
#include "ensemble/ensemble.h"
#include "options/argument_rules.h"
#include "parallel/pool.h"

namespace emd::detail {
namespace {

using options::accepts, options::rule, options::Argument;

// Squares of samples within 2^-400 to 2^400, summed over any n, stay normal
// and finite.
constexpr int kSquaresSafeExponent = 400;

// Every field is judged against the shared argument rules before anything is allocated. nbphases
// is looked at only for complex input, because run() replaces it by a fixed count when the signal
// is real.
bool options_valid(const emd_ensemble_options &o, bool complex) noexcept {
    if (o.method != EMD_EEMD && o.method != EMD_CEEMDAN) return false;
    if (!accepts(rule(Argument::noise), o.noise)) return false;
    if (!accepts(rule(Argument::ensemble), o.ensemble) || !accepts(rule(Argument::iterations), o.iterations))
        return false;
    // nb_imfs 0 stands for floor(log2 n) - 1.
    const options::Rule &imfs = rule(Argument::ensemble_nb_imfs);
    if (o.nb_imfs != imfs.fallback && !accepts(imfs, o.nb_imfs)) return false;
    if (!accepts(rule(Argument::threads), o.threads)) return false;
    // Compared as integers: 2^53 + 1 would round to 2^53.
    if (o.seed > static_cast<unsigned long long>(rule(Argument::seed).high)) return false;
    if (!accepts(rule(Argument::ensemble_spline), o.spline)) return false;
    return !complex || accepts(rule(Argument::nbphases), o.nbphases);
}

// Both public entries end here, with complex telling whether x holds n samples or n pairs. Until
// the ensemble has succeeded, a record without arrays of its own stays untouched, so an error
// leaves the caller nothing to free.
int run(const double *t, const double *x, std::size_t n, const emd_ensemble_options *options, emd_result *result,
        bool complex) noexcept {
    if (x == nullptr || options == nullptr || result == nullptr) return EMD_ERR_ARGUMENT;
    // One non-zero field is enough to mark the record as the caller's, and then both arrays are
    // required. A record still holding rows from an earlier call counts as such too, and its
    // arrays are written again if their capacity suffices.
    const bool caller_owned = result->imfs != nullptr || result->iterations != nullptr || result->capacity != 0;
    if (caller_owned && (result->imfs == nullptr || result->iterations == nullptr)) return EMD_ERR_ARGUMENT;
    if (!record_known(*options)) return EMD_ERR_OPTIONS;
    if (!options_valid(*options, complex)) return EMD_ERR_ARGUMENT;
    // The upper limit keeps n within int, which the sifting workspace is later prepared with.
    if (n == 0 || n > static_cast<std::size_t>(INT_MAX - 4)) return EMD_ERR_SIZE;
    if (t != nullptr && !instants_valid(t, n)) return EMD_ERR_INSTANTS;

    EnsembleInput in;
    in.n = n;
    in.complex = complex;
    in.x = x;
    in.threads = resolve_threads(options->threads);
    in.noise = options->noise;
    in.ensemble = options->ensemble;
    in.iterations = options->iterations;
    // The default for n = 1000 is 8 IMFs. imf_limit then has the last word, so the rows and the
    // capacity check below follow the resolved number rather than the one asked for.
    const int asked = options->nb_imfs == 0 ? emd_ensemble_default_imfs(n) : options->nb_imfs;
    in.nb_imfs = imf_limit(n, asked);
    in.nbphases = complex ? options->nbphases : 4;
    in.seed = options->seed;
    in.spline = static_cast<SplineKind>(options->spline);
    // A worker beyond the number of members would have nothing to run.
    if (in.threads > in.ensemble) in.threads = in.ensemble;
    in.progress = options->progress;
    in.progress_user = options->progress_user;

    // The residue takes one row more than the IMFs: 8 IMFs need a capacity of 9.
    const int rows = in.nb_imfs + 1;
    if (caller_owned && result->capacity < rows) return EMD_ERR_CAPACITY;
    const std::size_t doubles = in.row_doubles();

    // The noise's standard deviation squares the samples: samples whose
    // squares could overflow (or vanish) are decomposed multiplied by a
    // power of two, and the rows multiplied back.
    const int shift = samples_shift(x, doubles, in.threads, kSquaresSafeExponent);
    HeapArray<double> scaled;
    if (shift != 0) {
        // The caller's samples are const, so a copy is scaled. It is declared at function level
        // because in.x points into it until the run ends.
        scaled = HeapArray<double>(doubles);
        if (!scaled) return EMD_ERR_NO_MEMORY;
        std::memcpy(scaled.get(), x, doubles * sizeof(double));
        scale_samples(scaled.get(), doubles, shift);
        in.x = scaled.get();
    }

    HeapArray<double> instants;
    // Without instants the samples are taken at 0, 1, ..., n - 1. The array has to outlive the
    // run, as in.t refers to it.
    if (t == nullptr) {
        instants = HeapArray<double>(n);
        if (!instants) return EMD_ERR_NO_MEMORY;
        for (std::size_t i = 0; i < n; ++i) instants[i] = static_cast<double>(i);
        t = instants.get();
    }
    in.t = t;

    // The sums are formed in place: the library's arrays, or the caller's.
    HeapArray<double> own_rows;
    double *sums = result->imfs;
    // Dividing the largest size_t, instead of multiplying the sizes, keeps the test itself from
    // wrapping. It covers the byte count of both branches below.
    if (doubles > static_cast<std::size_t>(-1) / sizeof(double) / static_cast<std::size_t>(rows))
        return EMD_ERR_NO_MEMORY;
    if (!caller_owned) {
        // Zeroed memory is required because the methods add members into these rows. own_rows
        // keeps ownership for now, so each error return below releases them.
        own_rows = HeapArray<double>::adopt(allocate_zeroed<double>(static_cast<std::size_t>(rows) * doubles));
        if (!own_rows) return EMD_ERR_NO_MEMORY;
        sums = own_rows.get();
    } else {
        // From here on the caller's former rows are lost, even if the run fails later.
        std::memset(sums, 0, static_cast<std::size_t>(rows) * doubles * sizeof(double));
    }
    // Iterations are summed over all members in long long, since a large ensemble can exceed int.
    // They are narrowed only when copied into the result.
    HeapArray<long long> counts(static_cast<std::size_t>(rows));
    HeapArray<int> own_counts;
    // Taken before the run, so that no allocation can fail once the long computation is done.
    if (!caller_owned) own_counts = HeapArray<int>(static_cast<std::size_t>(rows));
    if (!counts || (!caller_owned && !own_counts)) return EMD_ERR_NO_MEMORY;
    for (int r = 0; r < rows; ++r) counts[static_cast<std::size_t>(r)] = 0;

    EnsembleRows out;
    out.rows = sums;
    out.iterations = counts.get();
    const int status = options->method == EMD_EEMD ? run_eemd(in, out) : run_ceemdan(in, out);
    // A stopped run still delivers the rows it has, and EMD_STOPPED is passed on as the return
    // value. With any other status a caller-owned record reports zero rows.
    if (status != EMD_OK && status != EMD_STOPPED) {
        if (caller_owned) result->rows = 0;
        return status;
    }
    // The opposite shift brings the rows back to the caller's units. Only the out.count rows
    // produced are touched, which may be fewer than were allocated.
    scale_samples(sums, static_cast<std::size_t>(out.count) * doubles, -shift);
    if (!caller_owned) {
        *result = emd_result{};
        // take() hands both arrays to the record, and owned marks them as the library's. This
        // waits until nothing can fail any more.
        result->imfs = own_rows.take();
        result->iterations = own_counts.take();
        result->capacity = rows;
        result->owned = 1;
    }
    // The residue row follows the IMFs directly.
    result->rows = out.count;
    result->n = n;
    result->is_complex = complex ? 1 : 0;
    result->too_many_extrema = out.too_many_extrema;
    for (int r = 0; r < out.count; ++r) {
        const long long c = counts[static_cast<std::size_t>(r)];
        // A sum too large for int is reported as INT_MAX instead of wrapping.
        result->iterations[r] = c > INT_MAX ? INT_MAX : static_cast<int>(c);
    }
    return status;
}

}  // namespace
}  // namespace emd::detail

extern "C" {

EMD_ENGINE_API void emd_ensemble_options_init(emd_ensemble_options *options, int method) noexcept {
    if (options == nullptr) return;
    *options = emd_ensemble_options{};
    using emd::options::default_count, emd::options::default_value, emd::options::Argument;
    options->size = sizeof(emd_ensemble_options);
    // Any method other than EMD_CEEMDAN gives EEMD defaults, so the record always names a valid
    // method. Fields not set here, such as the progress callback, stay zero.
    options->method = method == EMD_CEEMDAN ? EMD_CEEMDAN : EMD_EEMD;
    options->noise = default_value(Argument::noise);
    options->ensemble = default_count(Argument::ensemble);
    options->iterations = default_count(Argument::iterations);
    options->nb_imfs = default_count(Argument::ensemble_nb_imfs);
    options->nbphases = default_count(Argument::nbphases);
    options->seed = static_cast<unsigned long long>(default_value(Argument::seed));
    options->threads = default_count(Argument::threads);
    options->spline = default_count(Argument::ensemble_spline);
}

EMD_ENGINE_API int emd_ensemble_default_imfs(size_t n) noexcept {
    // Counts doublings up to floor(log2 n): for n = 1000, 512 fits and 1024 does not, giving 9 and
    // a result of 8. The bound of 63 stops the shifted 2 from wrapping to 0 for huge n. Below n =
    // 8 the result is 1, also for n = 0.
    int log2_floor = 0;
    while (log2_floor < 63 && (std::size_t{2} << log2_floor) <= n) ++log2_floor;
    return log2_floor - 1 >= 1 ? log2_floor - 1 : 1;
}

EMD_ENGINE_API int emd_ensemble(const double *t, const double *x, size_t n, const emd_ensemble_options *options,
                                emd_result *result) noexcept {
    return emd::detail::run(t, x, n, options, result, false);
}

// n counts complex samples, so z holds 2n doubles, re and im alternating.
EMD_ENGINE_API int emd_ensemble_complex(const double *t, const double *z, size_t n,
                                        const emd_ensemble_options *options, emd_result *result) noexcept {
    return emd::detail::run(t, z, n, options, result, true);
}

}  // extern "C"
