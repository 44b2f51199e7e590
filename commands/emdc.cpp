// The commands emdc and emdc_fix: sifting IMFs out of a real signal.
#include <cstddef>
#include <cstring>
#include <utility>

#include "commands/command_frame.h"
#include "commands/imf_list.h"
#include "commands/residue.h"
#include "commands/writers.h"
#include "core/alloc.h"
#include "core/real/sifting.h"
#include "emd_c.h"

namespace emd::detail {
namespace {

// Sifting iterations after which emdc accepts a candidate whatever it looks like.
constexpr int kMostIterations = 1000;

// Working storage of one command run, released whatever happens.
struct RealWork {
    extr_record extrema{};
    extr_record spare{};  // emdc_fix: the next iteration's extrema
    local_mean_record envelopes{};
    imf_list imfs{};
    HeapArray<double> z, m, a;
    // Samples of the listed extrema of each record.
    HeapArray<int> max_at, min_at, spare_max_at, spare_min_at;
    ExtremaSamples samples{}, spare_samples{};

    // Everything but the list, once the decomposition is done: the results
    // are then written with no more memory held than they need.
    void release_working() noexcept {
        free_local_mean(envelopes);
        free_extr(spare);
        free_extr(extrema);
        envelopes = local_mean_record{};
        spare = extrema = extr_record{};
        z = HeapArray<double>();
        m = HeapArray<double>();
        a = HeapArray<double>();
        max_at = HeapArray<int>();
        min_at = HeapArray<int>();
        spare_max_at = HeapArray<int>();
        spare_min_at = HeapArray<int>();
        samples = spare_samples = ExtremaSamples{};
    }

    ~RealWork() {
        release_working();
        free_imf_list(imfs);
    }
};

// Takes the storage for n samples; false, after reporting, when n + 4 does
// not fit a count or an array cannot be had. emdc keeps the mean and the
// amplitude for its stopping test; emdc_fix subtracts the mean as it forms
// it and lists the extrema of the result into a second record.
bool take_work(RealWork &work, const char *fname, int n, bool fixed) noexcept {
    if (!fits_record_size(fname, n)) return false;
    const int size = n + 4;
    const std::size_t samples = static_cast<std::size_t>(n);
    work.extrema = init_extr(size);
    work.imfs = init_imf_list(n);
    work.z = HeapArray<double>(samples);
    if (!fixed) {
        work.m = HeapArray<double>(samples);
        work.a = HeapArray<double>(samples);
    }
    work.envelopes = init_local_mean(size);
    work.max_at = HeapArray<int>(samples);
    work.min_at = HeapArray<int>(samples);
    work.samples.max_at = work.max_at.get();
    work.samples.min_at = work.min_at.get();
    if (fixed) {
        work.spare = init_extr(size);
        work.spare_max_at = HeapArray<int>(samples);
        work.spare_min_at = HeapArray<int>(samples);
        work.spare_samples.max_at = work.spare_max_at.get();
        work.spare_samples.min_at = work.spare_min_at.get();
    }
    const bool ok = work.extrema.min_time != nullptr && work.z && (fixed || (work.m && work.a)) &&
                    work.envelopes.lower != nullptr && work.max_at && work.min_at &&
                    (!fixed || (work.spare.min_time != nullptr && work.spare_max_at && work.spare_min_at));
    if (!ok) report_out_of_memory(fname);
    return ok;
}

// Ends a candidate: records z with its iterations and takes it out of the
// residue, unless it would change nothing (then the decomposition ends).
// False when the decomposition ends.
bool accept(RealWork &work, double *x, int n, int iterations, bool &out_of_memory) noexcept {
    const double *z = work.z.get();
    if (!subtract_imf(x, z, static_cast<std::size_t>(n))) return false;
    if (!add_real_imf(work.imfs, z, iterations)) {
        out_of_memory = true;
        return false;
    }
    return true;
}

// The loop of both commands; `sift` sifts the candidate in work.z, whose
// extrema are listed, and returns its iterations.
template <class Sift>
bool decompose(const char *fname, emd_input &in, int rhs, int lhs, bool fixed, Sift sift) noexcept {
    RealWork work;
    if (!take_work(work, fname, in.n, fixed)) return false;
    const int n = in.n;
    const double *t = in.t;
    double *x = in.x;
    bool out_of_memory = false;
    for (int found = 0; in.nb_imfs == 0 || found < in.nb_imfs; ++found) {
        copy_and_find_extrema(t, x, work.z.get(), n, work.extrema, work.samples);
        if (too_few_extrema(work.extrema)) break;
        boundary_conditions(t, work.z.get(), n, &work.extrema);
        const int iterations = sift(work);
        if (iterations == 0) break;
        if (!accept(work, x, n, iterations, out_of_memory)) break;
    }
    if (!out_of_memory && !add_real_imf(work.imfs, x, 0)) out_of_memory = true;
    if (out_of_memory) {
        report_out_of_memory(fname);
        return false;
    }
    work.release_working();
    return write_real_results(work.imfs, pvApiCtx, rhs, lhs);
}

}  // namespace
}  // namespace emd::detail

extern "C" {

// emdc(T, X [, STOP [, NB_IMFS]]): sift each candidate until the stopping
// test accepts it (at the latest after 1000 iterations).
EMD_API int int_emdc(char *fname) noexcept {
    static int bounds[2];
    return emd::detail::run_command(
        fname, bounds, 4, get_input, [fname](emd_input &in, int rhs, int lhs) noexcept {
            const double stop[2] = {in.threshold, in.tolerance};
            const int n = in.n;
            const double *t = in.t;
            return emd::detail::decompose(fname, in, rhs, lhs, false, [&](emd::detail::RealWork &w) noexcept {
                double *z = w.z.get();
                double *m = w.m.get();
                double *a = w.a.get();
                emd::detail::envelopes_mean_amplitude(t, n, w.extrema, w.samples, w.envelopes, m, a);
                int j = 0;
                while (stop_sifting(m, a, &w.extrema, stop, n, j) == 0) {
                    emd::detail::subtract_and_find_extrema(t, z, m, n, w.extrema, w.samples);
                    ++j;
                    if (emd::detail::too_few_extrema(w.extrema)) break;
                    boundary_conditions(t, z, n, &w.extrema);
                    emd::detail::envelopes_mean_amplitude(t, n, w.extrema, w.samples, w.envelopes, m, a);
                }
                return j;
            });
        });
}

// emdc_fix(T, X [, iterations [, NB_IMFS]]): sift each candidate a fixed
// number of times, fewer when it runs out of extrema.
EMD_API int int_emdc_fix(char *fname) noexcept {
    static int bounds[2];
    return emd::detail::run_command(
        fname, bounds, 4, get_input_fix, [fname](emd_input &in, int rhs, int lhs) noexcept {
            const int n = in.n;
            const double *t = in.t;
            const int iterations = in.nb_iterations;
            return emd::detail::decompose(fname, in, rhs, lhs, true, [&](emd::detail::RealWork &w) noexcept {
                // The extrema of each new z go to the other record; the
                // record with the current knots ends in w.extrema.
                double *z = w.z.get();
                int j = 0;
                while (j < iterations) {
                    emd::detail::envelopes_subtract_mean(t, n, w.extrema, w.samples, w.envelopes, z, w.spare,
                                                         w.spare_samples);
                    std::swap(w.extrema, w.spare);
                    std::swap(w.samples, w.spare_samples);
                    ++j;
                    if (j == iterations || emd::detail::too_few_extrema(w.extrema)) break;
                    boundary_conditions(t, z, n, &w.extrema);
                }
                return j;
            });
        });
}

}  // extern "C"
