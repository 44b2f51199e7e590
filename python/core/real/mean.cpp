// Local mean and amplitude of a real signal: half the sum and half the
// difference of its upper and lower envelopes.
#include "core/real/sifting.h"
#include "emd_core.h"
#include "core/real/mean.h"

namespace {

// Extrema, mirror extension and both envelopes into the workspace; false
// when the signal has too few extrema (then only the record's lists from
// slot 2 have changed).
bool envelopes(const double *t, const double *x, int n, extr_record *record,
               local_mean_record *workspace) noexcept {
    extr(t, x, n, record);
    if (emd::detail::too_few_extrema(*record)) return false;
    boundary_conditions(t, x, n, record);
    using emd::detail::envelope;
    using emd::detail::usable_knots;
    envelope(workspace->upper, record->max_time, record->max_value, usable_knots(*record, record->max_count), t, n,
             workspace->spline_d2, workspace->spline_sweep);
    envelope(workspace->lower, record->min_time, record->min_value, usable_knots(*record, record->min_count), t, n,
             workspace->spline_d2, workspace->spline_sweep);
    return true;
}

}  // namespace

namespace emd::detail {

// The exported `mean`, with its warning counted (more minima than the
// envelopes are trusted with) for the wrapper to show.
int mean_counted(const double *t, const double *x, double *out, int n, extr_record *record,
                 local_mean_record *workspace, Diagnostics &diagnostics) noexcept {
    if (!envelopes(t, x, n, record, workspace)) return 1;
    if (record->min_count > kManyExtrema) ++diagnostics.too_many_extrema;
    const double *const lower = workspace->lower;
    const double *const upper = workspace->upper;
    for (int i = 0; i < n; ++i) out[i] = (lower[i] + upper[i]) * 0.5;
    return 0;
}

}  // namespace emd::detail

extern "C" {

// As `mean`, with amplitude: OUT, half the distance from the lower to the
// upper envelope (negative where they cross). Issues no warning.
EMD_API int mean_and_amplitude(const double *t, const double *x, double *mean, double *amplitude, int n,
                               extr_record *record, local_mean_record *workspace) noexcept {
    if (!envelopes(t, x, n, record, workspace)) return 1;
    const double *const lower = workspace->lower;
    const double *const upper = workspace->upper;
    for (int i = 0; i < n; ++i) mean[i] = (lower[i] + upper[i]) * 0.5;
    for (int i = 0; i < n; ++i) amplitude[i] = (upper[i] - lower[i]) * 0.5;
    return 0;
}

}  // extern "C"
