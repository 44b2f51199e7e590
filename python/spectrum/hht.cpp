// The C face of the Hilbert spectral analysis: argument checks, the
// instants, and the one place where a failure becomes a status.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/alloc.h"
#include "driver/option_records.h"
#include "emd.h"
#include "options/argument_rules.h"
#include "parallel/pool.h"
#include "spectrum/instantaneous.h"
#include "spectrum/spectrum_grid.h"

namespace emd::detail {
namespace {

// The spline and Eigen's transform count samples in int; Bluestein doubles them.
constexpr std::size_t kMostSamples = std::size_t{1} << 30;

// The instants to use: t itself, or 0, 1, ..., n - 1 in `generated`.
int instants(const double *t, std::size_t n, std::vector<double> &generated, const double *&use) {
    // The size is tested first because t[0] is read below and later code casts n to int.
    if (n == 0 || n > kMostSamples) return EMD_ERR_SIZE;
    if (t == nullptr) {
        generated.resize(n);
        for (std::size_t i = 0; i < n; ++i) generated[i] = static_cast<double>(i);
        // This points into the caller's vector, which must outlive use and not be resized
        // meanwhile.
        use = generated.data();
        return EMD_OK;
    }
    // The first instant has no earlier neighbour, so it is tested alone; the loop then demands
    // finite, strictly rising values. Equal instants such as 0, 1, 1 are refused because
    // phase_rate divides by their difference.
    if (!std::isfinite(t[0])) return EMD_ERR_INSTANTS;
    for (std::size_t i = 1; i < n; ++i)
        if (!(t[i] > t[i - 1]) || !std::isfinite(t[i])) return EMD_ERR_INSTANTS;
    use = t;
    return EMD_OK;
}

struct MethodName {
    const char *name;
    int method;
    int min_samples;
};

// Name lookup, validation and the sample minimum all read this table, so a new method needs an
// entry here and a case of its own in Instantaneous::real_row.
constexpr MethodName kMethods[] = {
    {"hilbert", EMD_HHT_HILBERT, 1}, {"nht", EMD_HHT_NHT, 3}, {"dq", EMD_HHT_DQ, 3}, {"zc", EMD_HHT_ZC, 3}};

const MethodName *method_entry(int method) noexcept {
    for (const MethodName &m : kMethods)
        if (m.method == method) return &m;
    return nullptr;
}

// The options' method applies to real rows and needs that many samples.
int check_hht_options(const emd_hht_options &o, std::size_t n, bool complex_rows) noexcept {
    if (!record_known(o)) return EMD_ERR_OPTIONS;
    const MethodName *m = method_entry(o.method);
    // An unknown method is refused for complex rows too, although Instantaneous::complex_row does
    // not read it.
    if (m == nullptr || o.threads < 0) return EMD_ERR_ARGUMENT;
    // With n = 2, hilbert passes on real rows while nht, dq and zc give EMD_ERR_SIZE; complex rows
    // pass from one sample up.
    if (!complex_rows && n < static_cast<std::size_t>(m->min_samples)) return EMD_ERR_SIZE;
    return EMD_OK;
}

// Rows side by side, one Instantaneous per worker, when there are several;
// a single row is split in blocks within. Either way each row is the same
// computation on whichever thread, so the bits do not depend on the count.
void hht_rows(const double *t, const double *rows, std::size_t n, int nrows, bool complex_rows,
              const emd_hht_options &o, double *amplitude, double *frequency) {
    const int threads = resolve_threads(o.threads);
    // If threads is 8, three rows give side = 3 with one thread inside each row, while a single
    // row gives side = 1 and within = 8. The threads thus go to one level, not both.
    const int side = std::min(threads, nrows);
    // Complex rows interleave real and imaginary parts, so a row spans 2n doubles while its
    // results span n: with n = 100, row 3 is read from offset 600 and written from 300.
    const std::size_t stride = complex_rows ? 2 * n : n;
    // Each worker makes its own arrays, so that their pages are first
    // touched (and zeroed) on its thread, side by side with the others.
    std::vector<std::unique_ptr<Instantaneous>> workers(static_cast<std::size_t>(std::max(side, 1)));
    const int within = side > 1 ? 1 : threads;
    auto row = [&](std::size_t r, int worker) {
        auto &mine = workers[static_cast<std::size_t>(worker)];
        // Built at the worker's first row and reused for its later ones, so transforms and buffers
        // are set up once per worker. A worker touches just its own slot, which is why no lock is
        // needed.
        if (!mine) mine = std::make_unique<Instantaneous>(t, n, o.method);
        const std::size_t at = r * n;
        const double *values = rows + r * stride;
        if (complex_rows)
            mine->complex_row(values, amplitude + at, frequency + at, within);
        else
            mine->real_row(values, amplitude + at, frequency + at, within);
    };
    parallel_for(static_cast<std::size_t>(nrows), side, row);
}

bool options_in_range(const emd_spectrum_options &o) noexcept {
    using options::accepts, options::rule, options::Argument;
    // 0 frequency bins stand for the default.
    if (!accepts(rule(Argument::nb_time), o.nb_time_bins)) return false;
    if (o.nb_freq_bins != 0 && !accepts(rule(Argument::nb_freq), o.nb_freq_bins)) return false;
    // Both bounds at zero ask for a range taken from the data, so this returns before the ordering
    // and logarithm tests, which 0, 0 would fail.
    if (o.fmin == 0.0 && o.fmax == 0.0) return true;
    // Written as !(fmin < fmax), the test turns away equal bounds and NaN as well as reversed
    // ones.
    if (!accepts(rule(Argument::fmin), o.fmin) || !accepts(rule(Argument::fmax), o.fmax) || !(o.fmin < o.fmax))
        return false;
    return o.log_frequency == 0 || o.fmin > 0.0;
}

// Runs the rows through hht_rows, bins the amplitudes and frequencies on a grid, and moves the
// finished arrays into out. Nothing is written to out until the last error return is past, so a
// failure leaves it as the caller cleared it.
int spectrum_of(const double *t_in, const double *rows, std::size_t n, int nrows, bool complex_rows,
                const emd_spectrum_options &o, emd_spectrum &out) {
    std::vector<double> generated;
    const double *t = nullptr;
    if (const int status = instants(t_in, n, generated, t); status != EMD_OK) return status;
    // The last row is left out: five rows put four into the spectrum, and a single row puts in
    // none, which makes values 0.
    const int imfs = nrows - 1;
    const std::size_t values = static_cast<std::size_t>(imfs) * n;
    if (const int status = check_hht_options(o.hht, n, complex_rows); status != EMD_OK) return status;
    std::vector<double> amplitude(values), frequency(values);
    hht_rows(t, rows, n, imfs, complex_rows, o.hht, amplitude.data(), frequency.data());

    SpectrumGrid grid;
    grid.log_frequency = o.log_frequency != 0;
    grid.nf = o.nb_freq_bins > 0 ? o.nb_freq_bins : options::default_count(options::Argument::nb_freq);
    choose_time_bins(t, n, o.nb_time_bins, grid);
    if (o.fmin == 0.0 && o.fmax == 0.0) {
        choose_frequency_range(t, n, amplitude.data(), frequency.data(), values, complex_rows, grid);
    } else {
        grid.f_low = o.fmin;
        grid.f_high = o.fmax;
    }

    const std::size_t cells = static_cast<std::size_t>(grid.nf) * static_cast<std::size_t>(grid.nt);
    HeapArray<double> cell_values(cells), time_axis(static_cast<std::size_t>(grid.nt)),
        freq_axis(static_cast<std::size_t>(grid.nf)), marginal(static_cast<std::size_t>(grid.nf));
    // These arrays report a failed allocation by testing false, unlike the vectors above, which
    // throw, so they need a check of their own.
    if (!cell_values || !time_axis || !freq_axis || !marginal) return EMD_ERR_NO_MEMORY;
    accumulate_spectrum(grid, t, n, amplitude.data(), frequency.data(), imfs, o.energy != 0, cell_values.get());
    marginal_spectrum(grid, cell_values.get(), marginal.get());
    for (int k = 0; k < grid.nt; ++k) time_axis[static_cast<std::size_t>(k)] = grid.time_centre(k);
    for (int k = 0; k < grid.nf; ++k) freq_axis[static_cast<std::size_t>(k)] = grid.frequency_centre(k);

    out.nb_time_bins = grid.nt;
    out.nb_freq_bins = grid.nf;
    out.values = cell_values.take();
    out.time_axis = time_axis.take();
    out.freq_axis = freq_axis.take();
    out.marginal = marginal.take();
    out.tmin = grid.t_low;
    out.tmax = grid.t_high;
    out.fmin = grid.f_low;
    out.fmax = grid.f_high;
    out.log_frequency = grid.log_frequency ? 1 : 0;
    return EMD_OK;
}

}  // namespace
}  // namespace emd::detail

extern "C" {

EMD_ENGINE_API void emd_hht_options_init(emd_hht_options *options) noexcept {
    if (options == nullptr) return;
    *options = emd_hht_options{};
    options->size = sizeof(emd_hht_options);
    options->method = EMD_HHT_HILBERT;
}

EMD_ENGINE_API int emd_hht_method_from_name(const char *name) noexcept {
    if (name == nullptr) return -1;
    for (const auto &m : emd::detail::kMethods)
        if (std::strcmp(m.name, name) == 0) return m.method;
    return -1;
}

EMD_ENGINE_API int emd_hht_method_min_samples(int method) noexcept {
    const auto *m = emd::detail::method_entry(method);
    return m == nullptr ? -1 : m->min_samples;
}

EMD_ENGINE_API int emd_hht_with(const double *t, const double *rows, size_t n, int nrows, int is_complex,
                                const emd_hht_options *options, double *amplitude, double *frequency) noexcept {
    if (nrows < 0) return EMD_ERR_ARGUMENT;
    // With nrows 0 the arrays may be null, yet the size, instants and options are still checked
    // before EMD_OK is returned.
    if (nrows > 0 && (rows == nullptr || amplitude == nullptr || frequency == nullptr)) return EMD_ERR_ARGUMENT;
    emd_hht_options o;
    emd_hht_options_init(&o);
    if (options != nullptr) o = *options;
    // The function is noexcept, so an exception leaving it would end the process; each becomes a
    // status instead.
    try {
        std::vector<double> generated;
        const double *use = nullptr;
        if (const int status = emd::detail::instants(t, n, generated, use); status != EMD_OK) return status;
        if (const int status = emd::detail::check_hht_options(o, n, is_complex != 0); status != EMD_OK)
            return status;
        emd::detail::hht_rows(use, rows, n, nrows, is_complex != 0, o, amplitude, frequency);
        return EMD_OK;
    } catch (const std::bad_alloc &) {
        return EMD_ERR_NO_MEMORY;
    } catch (...) {
        return EMD_ERR_INTERNAL;  // defensive: nothing inside throws anything else
    }
}

EMD_ENGINE_API int emd_hht(const double *t, const double *rows, size_t n, int nrows, int is_complex,
                           double *amplitude, double *frequency) noexcept {
    return emd_hht_with(t, rows, n, nrows, is_complex, nullptr, amplitude, frequency);
}

EMD_ENGINE_API void emd_spectrum_options_init(emd_spectrum_options *options) noexcept {
    if (options == nullptr) return;
    *options = emd_spectrum_options{};
    options->size = sizeof(emd_spectrum_options);
    emd_hht_options_init(&options->hht);
}

EMD_ENGINE_API int emd_hilbert_spectrum(const double *t, const double *rows, size_t n, int nrows, int is_complex,
                                        const emd_spectrum_options *options, emd_spectrum *spectrum) noexcept {
    if (spectrum == nullptr) return EMD_ERR_ARGUMENT;
    *spectrum = emd_spectrum{};
    // The record is already cleared here, so each error below leaves it empty. Arrays from an
    // earlier call must be freed before the record is reused, since clearing loses their pointers.
    if (rows == nullptr || nrows < 1) return EMD_ERR_ARGUMENT;
    emd_spectrum_options o;
    emd_spectrum_options_init(&o);
    if (options != nullptr) {
        if (!emd::detail::record_known(*options)) return EMD_ERR_OPTIONS;
        o = *options;
    }
    if (!emd::detail::options_in_range(o)) return EMD_ERR_ARGUMENT;
    try {
        return emd::detail::spectrum_of(t, rows, n, nrows, is_complex != 0, o, *spectrum);
    } catch (const std::bad_alloc &) {
        return EMD_ERR_NO_MEMORY;
    } catch (...) {
        return EMD_ERR_INTERNAL;  // defensive
    }
}

// Releases the four arrays that spectrum_of handed over, then clears the record so that no pointer
// to freed memory stays behind.
EMD_ENGINE_API void emd_spectrum_free(emd_spectrum *spectrum) noexcept {
    if (spectrum == nullptr) return;
    emd::detail::release(spectrum->values);
    emd::detail::release(spectrum->time_axis);
    emd::detail::release(spectrum->freq_axis);
    emd::detail::release(spectrum->marginal);
    *spectrum = emd_spectrum{};
}

}  // extern "C"
