// The four complex-signal commands: cemdc, cemdc_fix, cemdc2 and cemdc2_fix.
//
// One body with two independent choices: the local mean (algorithm 1, the
// complex envelope curves, or algorithm 2, the real envelopes of the
// projections) and the end of sifting (the stopping test, at most 1000
// iterations, or a fixed number of iterations).
#include <cstddef>

#include "commands/command_frame.h"
#include "commands/imf_list.h"
#include "commands/residue.h"
#include "commands/writers.h"
#include "core/alloc.h"
#include "core/complex/complex_core.h"
#include "emd_c.h"
#include "gateway/host.h"

namespace emd::detail {
namespace {

enum class LocalMean { envelope_curves, projection_envelopes };
enum class Ending { stopping_test, fixed_iterations };

// The stopping-test commands accept a candidate after this many iterations
// whatever it looks like.
constexpr int kMaxSiftings = 1000;

// Working storage of one call, released on every path.
class Workspace {
public:
    explicit Workspace(LocalMean kind) noexcept : kind_(kind) {}
    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;
    ~Workspace() {
        if (kind_ == LocalMean::envelope_curves) {
            c_free_local_mean(workspace);
            c_free_extr(extrema);
        } else {
            c2_free_local_mean(workspace);
            free_extr(extrema);
        }
        free_imf_list(list);
    }

    // False when an array could not be had.
    bool allocate(int n) noexcept {
        const int size = n + 4;
        const auto samples = static_cast<std::size_t>(n);
        list = init_imf_list(n);
        candidate = HeapArray<emd_complex>(samples);
        mean = HeapArray<emd_complex>(samples);
        amplitude = HeapArray<double>(samples);
        if (!candidate || !mean || !amplitude) return false;
        if (kind_ == LocalMean::envelope_curves) {
            extrema = c_init_extr(size);
            if (extrema.min_index == nullptr) return false;
            workspace = c_init_local_mean(size);
            return workspace.upper_re != nullptr;
        }
        extrema = init_extr(size);
        if (extrema.min_value == nullptr) return false;
        workspace = c2_init_local_mean(size);
        return workspace.upper != nullptr;
    }

    int mean_and_amplitude(const c_emd_input &in) noexcept {
        return kind_ == LocalMean::envelope_curves
                   ? curves_mean_and_amplitude(in.t, candidate.get(), mean.get(), amplitude.get(), in.n,
                                               in.nbphases, &extrema, &workspace)
                   : projections_mean_and_amplitude(in.t, candidate.get(), mean.get(), amplitude.get(), in.n,
                                                    in.nbphases, &extrema, &workspace);
    }

    imf_list list{};
    HeapArray<emd_complex> candidate;
    HeapArray<emd_complex> mean;
    HeapArray<double> amplitude;
    extr_record extrema{};
    local_mean_record workspace{};

private:
    LocalMean kind_;
};

void copy_samples(emd_complex *to, const emd_complex *from, int n) noexcept {
    for (int j = 0; j < n; ++j) to[j] = from[j];
}

// Sifts the residue in.x into IMFs, then appends the residue, and writes
// the results. False when it created none (it has said why).
bool decompose(const char *fname, LocalMean kind, Ending ending, c_emd_input &in, int rhs, int lhs) noexcept {
    const int n = in.n;
    if (!fits_record_size(fname, n)) return false;
    Workspace w(kind);
    if (!w.allocate(n)) {
        report_out_of_memory(fname);
        return false;
    }
    // The fixed-iteration reader leaves the stop parameters unset.
    double stop[2] = {0.0, 0.0};
    if (ending == Ending::stopping_test) {
        stop[0] = in.threshold;
        stop[1] = in.tolerance;
    }
    const std::size_t doubles = 2 * static_cast<std::size_t>(n);

    int found = 0;
    bool exhausted = false;
    while ((in.nb_imfs == 0 || found < in.nb_imfs) && !exhausted) {
        copy_samples(w.candidate.get(), in.x, n);
        if (w.mean_and_amplitude(in) != 0) {
            exhausted = true;
            continue;
        }
        int i = 0;
        for (;;) {
            if (ending == Ending::stopping_test) {
                if (c_stop_sifting(w.mean.get(), w.amplitude.get(), &w.extrema, stop, n, i) != 0) break;
            } else if (i >= in.nb_iterations) {
                break;
            }
            emd_complex *z = w.candidate.get();
            const emd_complex *m = w.mean.get();
            for (int j = 0; j < n; ++j) {
                z[j].re -= m[j].re;
                z[j].im -= m[j].im;
            }
            ++i;
            if (w.mean_and_amplitude(in) != 0) break;
        }
        // No sifting at all, or an IMF that would leave the residue exactly
        // as it is (it would be found again and again): the decomposition
        // is over and the candidate is dropped.
        if (i == 0 || !subtract_imf(reinterpret_cast<double *>(in.x),
                                    reinterpret_cast<const double *>(w.candidate.get()), doubles)) {
            exhausted = true;
            continue;
        }
        if (!add_complex_imf(w.list, w.candidate.get(), i)) {
            report_out_of_memory(fname);
            return false;
        }
        ++found;
    }
    if (!add_complex_imf(w.list, in.x, 0)) {
        report_out_of_memory(fname);
        return false;
    }
    return write_complex_results(w.list, pvApiCtx, rhs, lhs);
}

int run(char *fname, int (&bounds)[2], LocalMean kind, Ending ending) noexcept {
    auto read = ending == Ending::stopping_test ? c_get_input : c_get_input_fix;
    return run_command(fname, bounds, 5, read, [&](c_emd_input &in, int rhs, int lhs) {
        return decompose(fname, kind, ending, in, rhs, lhs);
    });
}

}  // namespace
}  // namespace emd::detail

extern "C" {

// fname: the command name; always returns 0 (failures reach the user
// through the host).
EMD_API int int_cemdc(char *fname) noexcept {
    static int bounds[2];
    return emd::detail::run(fname, bounds, emd::detail::LocalMean::envelope_curves,
                            emd::detail::Ending::stopping_test);
}

EMD_API int int_cemdc_fix(char *fname) noexcept {
    static int bounds[2];
    return emd::detail::run(fname, bounds, emd::detail::LocalMean::envelope_curves,
                            emd::detail::Ending::fixed_iterations);
}

EMD_API int int_cemdc2(char *fname) noexcept {
    static int bounds[2];
    return emd::detail::run(fname, bounds, emd::detail::LocalMean::projection_envelopes,
                            emd::detail::Ending::stopping_test);
}

EMD_API int int_cemdc2_fix(char *fname) noexcept {
    static int bounds[2];
    return emd::detail::run(fname, bounds, emd::detail::LocalMean::projection_envelopes,
                            emd::detail::Ending::fixed_iterations);
}

}  // extern "C"
