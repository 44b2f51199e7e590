// The exported means that warn: thin wrappers that run the host-free cores
// and show what they counted, by default with the texts and calls the host
// has always seen (the real mean through mexWarnMsgTxt, the bivariate ones
// through sciprint).
#include "core/complex/complex_core.h"
#include "core/diagnostics.h"
#include "core/real/mean.h"
#include "emd_c.h"
#include "gateway/warnings.h"

namespace {

using emd::detail::Diagnostics;

// Serves the four bivariate means. The console channel matters only while no handler is installed:
// it selects sciprint instead of mexWarnMsgTxt.
void show_on_console(const Diagnostics &d) noexcept {
    emd::detail::show_warning(emd::detail::WarningChannel::console, emd::detail::kTooManyExtremaText,
                              d.too_many_extrema);
}

}  // namespace

extern "C" {

// The core only counts; the count is shown once it has returned. With no handler, a count of 3
// gives three mexWarnMsgTxt calls, while a handler gets one call with 3.
EMD_API int mean(const double *t, const double *x, double *out, int n, extr_record *record,
                 local_mean_record *workspace) noexcept {
    // Local to this call, so counts of separate or concurrent calls are not added together.
    Diagnostics d;
    const int result = emd::detail::mean_counted(t, x, out, n, record, workspace, d);
    emd::detail::show_warning(emd::detail::WarningChannel::warning, emd::detail::kTooManyExtremaText,
                              d.too_many_extrema);
    return result;
}

// Same pattern as mean, but the warning goes to the console channel. The core's result is returned
// unchanged whether or not a warning was shown.
EMD_API int c_mean(const double *t, const emd_complex *z, emd_complex *mean, int n, int nbphases, extr_record *ex,
                   local_mean_record *lm) noexcept {
    Diagnostics d;
    const int result = emd::detail::c_mean_counted(t, z, mean, n, nbphases, ex, lm, d);
    show_on_console(d);
    return result;
}

EMD_API int c_mean_and_amplitude(const double *t, const emd_complex *z, emd_complex *mean, double *amp, int n,
                                 int nbphases, extr_record *ex, local_mean_record *lm) noexcept {
    Diagnostics d;
    const int result = emd::detail::c_mean_and_amplitude_counted(t, z, mean, amp, n, nbphases, ex, lm, d);
    show_on_console(d);
    return result;
}

// Shares its core with c2_mean_and_amplitude; the null argument stands where that function passes
// its amplitude array.
EMD_API int c2_mean(const double *t, const emd_complex *z, emd_complex *mean, int n, int nbphases,
                    extr_record *ex, local_mean_record *lm) noexcept {
    Diagnostics d;
    const int result = emd::detail::c2_mean_counted(t, z, mean, nullptr, n, nbphases, ex, lm, d);
    show_on_console(d);
    return result;
}

// Differs from c2_mean only in handing amp to the shared core, so a change in that core affects
// both exports.
EMD_API int c2_mean_and_amplitude(const double *t, const emd_complex *z, emd_complex *mean, double *amp, int n,
                                  int nbphases, extr_record *ex, local_mean_record *lm) noexcept {
    Diagnostics d;
    const int result = emd::detail::c2_mean_counted(t, z, mean, amp, n, nbphases, ex, lm, d);
    show_on_console(d);
    return result;
}

}  // extern "C"
