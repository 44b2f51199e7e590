// Masked sifting (include/emd.h, emd_mask_sift): each IMF sifted from the
// residue with a tone added at P phases, the P IMFs averaged so that the
// tone cancels. The tone keeps what lies well below its frequency out of
// the IMF, so that an intermittent fast component does not drag pieces of
// a slower one into its IMF where it is absent.
#include <climits>
#include <cmath>
#include <cstddef>

#include "core/alloc.h"
#include "core/diagnostics.h"
#include "core/real/sifting.h"
#include "driver/criteria.h"
#include "driver/engine_options.h"
#include "driver/engine_rows.h"
#include "driver/engine_workspace.h"
#include "driver/instants.h"
#include "driver/option_records.h"
#include "driver/residue.h"
#include "driver/row_bound.h"
#include "driver/segments.h"
#include "driver/sift.h"
#include "emd.h"
#include "options/argument_rules.h"
#include "parallel/array_passes.h"
#include "parallel/pool.h"

namespace emd::detail {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// sin(2 pi r) for r in [0, 1), to a few units in the last place: the
// quarter turn nearest r taken out, then Taylor polynomials on
// [-pi/4, pi/4] (their first omitted terms below 2^-55). Plain arithmetic in
// a fixed order, so the masks are the same bits on every platform, at a
// fraction of a correctly rounded sine's cost.
double turn_sine(double r) noexcept {
    const double u = 4.0 * r;
    const double quarter = std::nearbyint(u);
    const double x = (u - quarter) * (kTwoPi / 4.0);
    const double x2 = x * x;
    const double sine =
        x * (1.0 + x2 * (-1.0 / 6 + x2 * (1.0 / 120 + x2 * (-1.0 / 5040 + x2 * (1.0 / 362880 +
             x2 * (-1.0 / 39916800 + x2 * (1.0 / 6227020800.0 + x2 * (-1.0 / 1307674368000.0))))))));
    const double cosine =
        1.0 + x2 * (-0.5 + x2 * (1.0 / 24 + x2 * (-1.0 / 720 + x2 * (1.0 / 40320 + x2 * (-1.0 / 3628800 +
              x2 * (1.0 / 479001600.0 + x2 * (-1.0 / 87178291200.0 + x2 * (1.0 / 20922789888000.0))))))));
    switch (static_cast<int>(quarter) & 3) {
        case 0: return sine;
        case 1: return cosine;
        case 2: return -sine;
        default: return -cosine;
    }
}

// Where the masks' instants come from: t, or i / fs, or i.
struct MaskClock {
    const double *t = nullptr;  // the caller's instants, or null
    double fs = 0.0;            // > 0: sample i is at i / fs
    std::size_t n = 0;

    double at(std::size_t i) const noexcept {
        if (t != nullptr) return t[i];
        const double index = static_cast<double>(i);
        return fs > 0.0 ? index / fs : index;
    }
    double duration() const noexcept { return n < 2 ? 0.0 : at(n - 1) - at(0); }
    // Half the mean sampling rate; with one sample no frequency is too high.
    double nyquist() const noexcept {
        if (fs > 0.0) return fs / 2.0;
        const double span = duration();
        return span > 0.0 ? static_cast<double>(n - 1) / (2.0 * span) : HUGE_VAL;
    }
};

bool masks_valid(const emd_mask_options &m, const MaskClock &clock, bool t_given) noexcept {
    using options::accepts, options::rule, options::Argument;
    if (m.mask_count < 0 || m.amplitude_count < 0) return false;
    if ((m.mask_count > 0 && m.masks == nullptr) || (m.amplitude_count > 0 && m.amplitudes == nullptr)) return false;
    if (m.amplitude_count > 1 && m.amplitude_count != m.mask_count) return false;
    if (m.fs != 0.0 && (!accepts(rule(Argument::fs), m.fs) || t_given)) return false;
    if (!accepts(rule(Argument::mask_phases), m.phases)) return false;
    const double nyquist = clock.nyquist();
    for (int k = 0; k < m.mask_count; ++k)
        if (!accepts(rule(Argument::mask_frequency), m.masks[k]) || m.masks[k] > nyquist) return false;
    for (int k = 0; k < m.amplitude_count; ++k)
        if (!accepts(rule(Argument::mask_amplitude), m.amplitudes[k])) return false;
    return true;
}

// The first row a decomposition hands over (its only IMF with nb_imfs 1),
// copied out; the residue after it is not wanted.
class FirstRow final : public RowSink {
public:
    FirstRow(double *out, std::size_t n, int threads) noexcept : out_(out), n_(n), threads_(threads) {}
    bool add(const double *row, int iterations) noexcept override {
        if (rows_++ == 0) {
            copy_doubles(out_, row, n_, threads_);
            iterations_ = iterations;
        }
        return true;
    }
    // Two rows: an IMF and the residue; one: the residue alone, no IMF.
    bool has_imf() const noexcept { return rows_ >= 2; }
    int iterations() const noexcept { return iterations_; }

private:
    double *out_;
    std::size_t n_;
    int threads_;
    int rows_ = 0;
    int iterations_ = 0;
};

// The caller's progress callback as the inner decompositions call it: IMF
// numbers moved on by `imf_offset`, iterations by those of the earlier phases.
struct ProgressShift {
    emd_progress_fn progress = nullptr;
    void *user = nullptr;
    int imf_offset = 0;
    int iterations_before = 0;

    static int call(void *self, int imf, int iterations) {
        auto &s = *static_cast<ProgressShift *>(self);
        return s.progress(s.user, s.imf_offset + imf, s.iterations_before + iterations);
    }
};

// The standard deviation of x's finite samples (0 for none), summed in
// sample order, on samples scaled by a power of two near their largest so
// that no square overflows or underflows.
double deviation(const double *x, std::size_t n) noexcept {
    double largest = 0.0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (std::isfinite(x[i])) {
            largest = std::fmax(largest, std::fabs(x[i]));
            ++count;
        }
    if (count == 0 || largest == 0.0) return 0.0;
    const int exponent = std::ilogb(largest);
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        if (std::isfinite(x[i])) sum += std::scalbn(x[i], -exponent);
    const double mean = sum / static_cast<double>(count);
    double squares = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        if (std::isfinite(x[i])) {
            const double d = std::scalbn(x[i], -exponent) - mean;
            squares += d * d;
        }
    return std::scalbn(std::sqrt(squares / static_cast<double>(count)), exponent);
}

// Too few extrema for envelopes: the masked IMFs end there, as the ordinary
// ones do. A run of equal samples counts as one sample.
bool too_few_extrema_in(const double *x, std::size_t n) noexcept {
    int extrema = 0, last_sign = 0;
    for (std::size_t i = 1; i < n && extrema < kFewestExtrema; ++i) {
        const double d = x[i] - x[i - 1];
        const int sign = d > 0 ? 1 : d < 0 ? -1 : 0;
        if (sign == 0) continue;
        if (last_sign != 0 && sign != last_sign) ++extrema;
        last_sign = sign;
    }
    return extrema < kFewestExtrema;
}

// The zero-crossing frequency of row: crossings / (2 duration).
double crossing_frequency(const double *row, const MaskClock &clock, int threads) noexcept {
    const double span = clock.duration();
    if (!(span > 0.0)) return 0.0;
    const double f = static_cast<double>(zero_crossings(row, clock.n, threads)) / (2.0 * span);
    return f <= clock.nyquist() ? f : clock.nyquist();
}

struct MaskRun {
    Workspace &w;
    const double *t;  // the sifting's instants
    MaskClock clock;
    Plan one;         // the plan of one IMF
    Diagnostics &diagnostics;
    double *masked;   // the residue plus a mask, sifted in place
    double *imf;      // one phase's IMF

    // One IMF of `from` (n samples) into imf; its iterations, or -1 when the
    // progress callback asked to stop. No IMF (too few extrema) is zeros.
    int sift_one(const double *from, ProgressShift &shift, SiftStatus &status) noexcept {
        copy_doubles(masked, from, clock.n, one.threads);
        return sift_masked(shift, status);
    }

    int sift_masked(ProgressShift &shift, SiftStatus &status) noexcept {
        Plan plan = one;
        if (plan.progress != nullptr) {
            plan.progress = ProgressShift::call;
            plan.progress_user = &shift;
        }
        FirstRow row(imf, clock.n, one.threads);
        status = sift_real_segments(w, t, masked, plan, row, diagnostics);
        if (status != SiftStatus::done) return -1;
        if (!row.has_imf())
            for (std::size_t i = 0; i < clock.n; ++i) imf[i] = 0.0;
        return row.has_imf() ? row.iterations() : 0;
    }

    // masked = residue + amplitude sin(2 pi (f t + turn)), block by block.
    // The whole cycles are dropped before the sine, which then needs no
    // reduction of large angles.
    void add_mask(const double *residue, double frequency, double amplitude, double turn) noexcept {
        double *out = masked;
        const MaskClock c = clock;
        blocks_in_chunks(
            c.n, one.threads,
            [&](std::size_t, std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end; ++i) {
                    const double cycles = frequency * c.at(i) + turn;
                    out[i] = residue[i] + amplitude * turn_sine(cycles - std::floor(cycles));
                }
            },
            [](std::size_t) {});
    }
};

int run_masked(emd_workspace *ws, const double *t, const double *x, const emd_options *options,
               const emd_mask_options *masks, emd_result *result) noexcept {
    if (ws == nullptr || x == nullptr || options == nullptr || masks == nullptr || result == nullptr)
        return EMD_ERR_ARGUMENT;
    const bool caller_owned = result->imfs != nullptr || result->iterations != nullptr || result->capacity != 0;
    const std::size_t n = ws->n;
    const int limit = imf_limit(n, options->nb_imfs);
    if (caller_owned && (result->imfs == nullptr || result->iterations == nullptr)) return EMD_ERR_ARGUMENT;
    if (!record_known(*options) || !record_known(*masks)) return EMD_ERR_OPTIONS;
    if (!options_valid(*options, false)) return EMD_ERR_ARGUMENT;
    if (ws->kind != EMD_REAL) return EMD_ERR_WORKSPACE;
    if (caller_owned && result->capacity < limit + 1) return EMD_ERR_CAPACITY;
    if (t != nullptr && !instants_valid(t, n)) return EMD_ERR_INSTANTS;
    const MaskClock clock{t, masks->fs, n};
    if (!masks_valid(*masks, clock, t != nullptr)) return EMD_ERR_ARGUMENT;

    Workspace &w = ws->arrays;
    const Ending ending = options->ending == EMD_STOPPING_TEST ? Ending::stopping_test : Ending::fixed_iterations;
    if (!w.prepare(static_cast<int>(n), MeanKind::real_envelopes, ending)) return EMD_ERR_NO_MEMORY;
    const bool index_instants = t == nullptr;
    const double *instants = instants_or_indices(w, t, n);
    HeapArray<double> residue(n), masked(n), imf(n), sum(n);
    if (instants == nullptr || !residue || !masked || !imf || !sum) return EMD_ERR_NO_MEMORY;

    const Plan plan = plan_of(*options, resolve_threads(ws->threads), limit, index_instants);
    const int threads = plan.threads;
    copy_doubles(residue.get(), x, n, threads);
    open_result(*result, caller_owned, n, false);
    Diagnostics diagnostics;
    CallerRows to_caller(*result, n, threads);
    LibraryRows to_library(*result, n, threads);
    RowSink &sink = caller_owned ? static_cast<RowSink &>(to_caller) : static_cast<RowSink &>(to_library);

    Plan one = plan;
    one.nb_imfs = 1;
    one.max_imfs = 1;
    MaskRun run{w, instants, clock, one, diagnostics, masked.get(), imf.get()};
    ProgressShift shift{plan.progress, plan.progress_user, 0, 0};
    const bool automatic = masks->mask_count == 0;
    const int phases = masks->phases;
    SiftStatus status = SiftStatus::done;
    int found = 0;
    int probe_iterations = 0;
    double next_frequency = 0.0;
    const auto more_allowed = [&] { return found < limit && (plan.nb_imfs == 0 || found < plan.nb_imfs); };

    // The automatic rule's first mask: from an ordinary IMF of the signal.
    if (automatic && more_allowed() && !too_few_extrema_in(residue.get(), n)) {
        probe_iterations = run.sift_one(residue.get(), shift, status);
        if (status == SiftStatus::done) next_frequency = crossing_frequency(imf.get(), clock, threads);
    }
    while (status == SiftStatus::done && more_allowed()) {
        const double frequency = automatic ? next_frequency
                                 : found < masks->mask_count ? masks->masks[found]
                                                             : 0.0;
        if (!(frequency > 0.0) || too_few_extrema_in(residue.get(), n)) break;
        const double amplitude = masks->amplitude_count == 0 ? deviation(residue.get(), n)
                                 : masks->amplitude_count == 1 ? masks->amplitudes[0]
                                                               : masks->amplitudes[found];
        shift.imf_offset = found;
        shift.iterations_before = found == 0 ? probe_iterations : 0;
        int iterations = shift.iterations_before;
        for (std::size_t i = 0; i < n; ++i) sum[i] = 0.0;
        for (int p = 0; p < phases && status == SiftStatus::done; ++p) {
            run.add_mask(residue.get(), frequency, amplitude, static_cast<double>(p) / phases);
            const int j = run.sift_masked(shift, status);
            if (status != SiftStatus::done) break;
            iterations = iterations > INT_MAX - j ? INT_MAX : iterations + j;
            shift.iterations_before = iterations;
            double *s = sum.get();
            const double *h = imf.get();
            for (std::size_t i = 0; i < n; ++i) s[i] += h[i];
        }
        if (status != SiftStatus::done) break;
        double *s = sum.get();
        for (std::size_t i = 0; i < n; ++i) s[i] /= phases;
        // An IMF that takes nothing out would be found again and again.
        if (!imf_changes_residue(residue.get(), s, n, threads)) break;
        if (!sink.add(s, iterations)) {
            status = SiftStatus::no_memory;
            break;
        }
        subtract_imf(residue.get(), s, n, threads);
        ++found;
        next_frequency = crossing_frequency(s, clock, threads) / 2.0;
    }

    if (status == SiftStatus::done && more_allowed()) {
        // The rest by ordinary sifting, as emd_decompose goes on from here.
        Plan rest = plan;
        rest.nb_imfs = plan.nb_imfs == 0 ? 0 : plan.nb_imfs - found;
        rest.max_imfs = limit - found;
        shift.imf_offset = found;
        shift.iterations_before = 0;
        if (rest.progress != nullptr) {
            rest.progress = ProgressShift::call;
            rest.progress_user = &shift;
        }
        status = sift_real_segments(w, instants, residue.get(), rest, sink, diagnostics);
    } else if (status != SiftStatus::no_memory) {
        // Stopped, or no more IMFs: the residue the IMFs so far leave.
        if (!sink.add(residue.get(), 0)) status = SiftStatus::no_memory;
    }
    result->too_many_extrema = diagnostics.too_many_extrema;
    return close_result(status, *result, caller_owned);
}

}  // namespace
}  // namespace emd::detail

extern "C" {

EMD_ENGINE_API void emd_mask_options_init(emd_mask_options *options) noexcept {
    if (options == nullptr) return;
    *options = emd_mask_options{};
    options->size = sizeof(emd_mask_options);
    options->fs = emd::options::default_value(emd::options::Argument::fs);
    options->phases = emd::options::default_count(emd::options::Argument::mask_phases);
}

EMD_ENGINE_API int emd_mask_sift(emd_workspace *workspace, const double *t, const double *x,
                                 const emd_options *options, const emd_mask_options *mask_options,
                                 emd_result *result) noexcept {
    return emd::detail::run_masked(workspace, t, x, options, mask_options, result);
}

}  // extern "C"
