// hhspectrumc(T, IMF [, NB_FREQ [, FMIN, FMAX]]): the Hilbert spectrum of a
// decomposition, [S, taxis, faxis] = hhspectrumc(T, imf). S has one row per
// frequency bin (the lowest first) and one column per time bin; taxis and
// faxis are rows of the bin centres. The residue row adds nothing.
#include <cstddef>

#include "commands/command_frame.h"
#include "commands/hht_commands.h"
#include "commands/hht_readers.h"
#include "commands/hht_results.h"
#include "core/alloc.h"
#include "emd.h"

namespace emd::detail {
namespace {

// Owns the engine's spectrum for the length of one command.
struct SpectrumGuard {
    emd_spectrum s{};
    ~SpectrumGuard() { emd_spectrum_free(&s); }
};

bool spectrum_results(const char *fname, const HhtInput &in, int rhs, int lhs) noexcept {
    emd_spectrum_options options;
    emd_spectrum_options_init(&options);
    options.nb_freq_bins = in.nb_freq;
    if (in.range_given) {
        options.fmin = in.fmin;
        options.fmax = in.fmax;
    }
    SpectrumGuard spectrum;
    const int status = emd_hilbert_spectrum(in.t.get(), in.values.get(), static_cast<std::size_t>(in.n), in.rows,
                                            in.complex_rows ? 1 : 0, &options, &spectrum.s);
    if (status != EMD_OK) {
        report_spectrum_failure(fname, status);
        return false;
    }
    const emd_spectrum &s = spectrum.s;
    const std::size_t nf = static_cast<std::size_t>(s.nb_freq_bins), nt = static_cast<std::size_t>(s.nb_time_bins);
    if (!fits_host_matrix(fname, nf, nt)) return false;
    HeapArray<double> values, taxis, faxis;
    if (!by_columns(fname, nf, nt, s.values, values)) return false;
    if (lhs > 1 && !by_columns(fname, 1, nt, s.time_axis, taxis)) return false;
    if (lhs > 2 && !by_columns(fname, 1, nf, s.freq_axis, faxis)) return false;
    create_result(pvApiCtx, rhs + 1, nf, nt, values);
    if (lhs > 1) create_result(pvApiCtx, rhs + 2, 1, nt, taxis);
    if (lhs > 2) create_result(pvApiCtx, rhs + 3, 1, nf, faxis);
    return true;
}

}  // namespace
}  // namespace emd::detail

extern "C" int int_hhspectrumc(char *fname) noexcept {
    static int bounds[2];
    if (!emd::detail::check_counts(fname, bounds, 2, 5, 3)) return 0;
    const int rhs = com_.rhs, lhs = com_.lhs;
    SciErr err{};
    emd::detail::HhtInput in;
    emd::detail::read_hht_input(pvApiCtx, fname, rhs, true, &err, in);
    if (err.iErr != 0) {
        printError(&err, 0);
        return 0;
    }
    if (emd::detail::spectrum_results(fname, in, rhs, lhs)) emd::detail::publish_results(rhs, lhs, 3);
    return 0;
}
