// hhtc(T, IMF [, METHOD]): the instantaneous amplitude and frequency of
// every IMF, the residue row left out: [amp, freq] = hhtc(T, imf), one row
// per IMF; METHOD "hilbert" (the default), "nht", "dq" or "zc".
#include <cstddef>

#include "commands/command_frame.h"
#include "commands/hht_commands.h"
#include "commands/hht_readers.h"
#include "commands/hht_results.h"
#include "core/alloc.h"
#include "emd.h"

namespace emd::detail {
namespace {

// Both results, or false after reporting and creating nothing.
bool instantaneous_results(const char *fname, const HhtInput &in, int rhs, int lhs) noexcept {
    const std::size_t imfs = static_cast<std::size_t>(in.rows - 1), n = static_cast<std::size_t>(in.n);
    if (!fits_host_matrix(fname, imfs, n)) return false;
    HeapArray<double> amplitude(imfs * n), frequency(imfs * n);
    if (!amplitude || !frequency) {
        report_spectrum_failure(fname, EMD_ERR_NO_MEMORY);
        return false;
    }
    emd_hht_options options;
    emd_hht_options_init(&options);
    options.method = in.method;
    const int status = emd_hht_with(in.t.get(), in.values.get(), n, in.rows - 1, in.complex_rows ? 1 : 0, &options,
                                    amplitude.get(), frequency.get());
    if (status != EMD_OK) {
        report_spectrum_failure(fname, status);
        return false;
    }
    // Both copies for the host are made before any result is created, so a
    // failure leaves no half of the results behind.
    HeapArray<double> amp_columns, freq_columns;
    if (!by_columns(fname, imfs, n, amplitude.get(), amp_columns)) return false;
    amplitude = HeapArray<double>();
    if (lhs > 1 && !by_columns(fname, imfs, n, frequency.get(), freq_columns)) return false;
    create_result(pvApiCtx, rhs + 1, imfs, n, amp_columns);
    if (lhs > 1) create_result(pvApiCtx, rhs + 2, imfs, n, freq_columns);
    return true;
}

}  // namespace
}  // namespace emd::detail

extern "C" int int_hhtc(char *fname) noexcept {
    static int bounds[2];
    if (!emd::detail::check_counts(fname, bounds, 2, 3, 2)) return 0;
    const int rhs = com_.rhs, lhs = com_.lhs;
    SciErr err{};
    emd::detail::HhtInput in;
    emd::detail::read_hht_input(pvApiCtx, fname, rhs, false, &err, in);
    if (err.iErr != 0) {
        printError(&err, 0);
        return 0;
    }
    if (emd::detail::instantaneous_results(fname, in, rhs, lhs)) emd::detail::publish_results(rhs, lhs, 2);
    return 0;
}
