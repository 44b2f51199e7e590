// Arguments of cemdc and cemdc2 (c_get_input) and of cemdc_fix and
// cemdc2_fix (c_get_input_fix).
//
// Position: 1 T, 2 X (complex), 3 STOP or the iteration count, 4 NB_IMFS,
// 5 NBPHASES. All arguments are read before the order of T is checked; the
// first problem is the one reported, and on failure the record owns nothing.
#include <cstring>

#include "commands/arguments.h"
#include "emd_c.h"

namespace emd::detail {
namespace {

// Used when T has the wrong type. A wrong shape is reported by read_instants_argument with
// kInstantsText, the same words without the leading space.
constexpr const char *kTypeT = " T must be either empty or a double precision real vector.\n";
constexpr const char *kTypeX = "X must be a double precision complex vector.\n";
constexpr const char *kShapeX = "X must be  a double precision complex vector..\n";
constexpr const char *kStop = "STOP must be a real vector of 1 or 2 elements.\n";
constexpr const char *kIterations = "The number of iterations must be a positive integer.\n";
constexpr const char *kIterationsMany = "The number of iterations must be a positive integer..\n";
constexpr const char *kNbPhases = "NBPHASES must be a positive integer.\n";
constexpr const char *kNbPhasesValue = "NBPHASES must be a positive integer";
constexpr const char *kOrder = "Values in T must be non decreasing";

// Position 3 of cemdc and cemdc2: one value is the threshold, two are
// threshold and tolerance.
Fetch read_stop(ArgumentReader &reader, c_emd_input &in) noexcept {
    HostMatrix stop;
    if (reader.real_matrix(3, kStop, stop) != Fetch::ok) return Fetch::failed;
    // An empty STOP keeps both defaults. Returning here also ensures that real[0] exists below.
    if (stop.empty()) return Fetch::ok;
    const int length = stop.length();
    if (length > 2) return reader.reject(kStop);
    in.threshold = stop.real[0];
    // A single value leaves the tolerance at its default: STOP = 0.1 gives threshold 0.1 and
    // tolerance 0.05.
    if (length == 2) in.tolerance = stop.real[1];
    // The values are already in the record when they are checked. That is harmless on failure,
    // because run_command drops the record once err holds a code.
    return check_stop_values(reader, in.threshold, in.tolerance);
}

// Position 3 of the fixed commands: whole numbers from 0 to 4294967295.
Fetch read_iterations(ArgumentReader &reader, c_emd_input &in) noexcept {
    const double *value = nullptr;
    if (reader.scalar(3, kIterations, kIterationsMany, value) != Fetch::ok) return Fetch::failed;
    // An empty matrix keeps the default of 10 iterations.
    if (value == nullptr) return Fetch::ok;
    if (!is_whole_in(*value, 0.0, 4294967295.0)) return reader.reject_iteration_value(*value);
    in.nb_iterations = count_from_whole(*value);
    return Fetch::ok;
}

Fetch read_nbphases(ArgumentReader &reader, c_emd_input &in) noexcept {
    const double *value = nullptr;
    // The same text serves for a wrong type and for more than one value.
    if (reader.scalar(5, kNbPhases, kNbPhases, value) != Fetch::ok) return Fetch::failed;
    if (value == nullptr) return Fetch::ok;
    // The range check has to precede the cast, since converting a double beyond int's range is
    // undefined.
    if (!is_whole_in(*value, 1.0, 2147483647.0)) return reader.reject(kNbPhasesValue);
    in.nbphases = static_cast<int>(*value);
    return Fetch::ok;
}

// Selects the defaults and the meaning of position 3; the other positions are read alike.
enum class Variant { stop, fixed };

c_emd_input read_complex(void *context, int nb_args, SciErr *err, Variant variant) noexcept {
    ArgumentReader reader(context, err);
    // t and x start null and are set only at the very end, so each early return hands back a
    // record with nothing to release. run_command relies on this: on an error it returns without
    // releasing.
    c_emd_input in{};
    in.nb_imfs = 0;
    in.t_generated = 0;
    in.nbphases = 4;
    if (variant == Variant::stop) {
        in.threshold = 0.05;
        in.tolerance = 0.05;
    } else {
        in.nb_iterations = 10;
    }

    HostMatrix t;
    if (read_instants_argument(reader, kTypeT, t) != Fetch::ok) return in;
    HostMatrix x;
    if (read_signal_argument(reader, true, kTypeX, kShapeX, x) != Fetch::ok) return in;
    // X fixes n, so it is read before T is copied; instants_copy then holds T to this length.
    const int n = x.length();

    int generated = 0;
    // The holder owns the copy until take(), so the early returns below do not leak it. A null has
    // already been reported by instants_copy.
    auto instants = HeapArray<double>::adopt(instants_copy(reader, t, n, generated));
    if (!instants) return in;
    in.t_generated = generated;

    // Arguments that were not given keep the defaults set above.
    if (nb_args >= 3) {
        const Fetch third = variant == Variant::stop ? read_stop(reader, in) : read_iterations(reader, in);
        if (third != Fetch::ok) return in;
    }
    if (nb_args >= 4 && read_nb_imfs(reader, in.nb_imfs) != Fetch::ok) return in;
    if (nb_args >= 5 && read_nbphases(reader, in) != Fetch::ok) return in;

    if (!strictly_increasing(instants.get(), n)) {
        reader.reject(kOrder);
        return in;
    }

    // Allocated after the last check: once this raw pointer is valid, no return can lose it.
    auto *signal = allocate<emd_complex>(static_cast<std::size_t>(n));
    if (signal == nullptr) {
        reader.reject_no_memory();
        return in;
    }
    // The host keeps real and imaginary parts in two arrays; here they are interleaved. Real parts
    // 1, 3 and imaginary parts 2, 4 become the doubles 1, 2, 3, 4, the layout cemdc.cpp counts on
    // when it casts x to double.
    for (int i = 0; i < n; ++i) {
        signal[i].re = x.real[i];
        signal[i].im = x.imag[i];
    }
    in.n = n;
    // Ownership of both copies passes to the record, and run_command releases them after the
    // decomposition.
    in.t = instants.take();
    in.x = signal;
    return in;
}

}  // namespace
}  // namespace emd::detail

extern "C" {

// A failure shows only in err, so the caller must test err->iErr before using the record.
EMD_API c_emd_input c_get_input(void *context, int nb_args, SciErr *err) noexcept {
    return emd::detail::read_complex(context, nb_args, err, emd::detail::Variant::stop);
}

// threshold and tolerance get no defaults in this variant, so its caller must not use them.
EMD_API c_emd_input c_get_input_fix(void *context, int nb_args, SciErr *err) noexcept {
    return emd::detail::read_complex(context, nb_args, err, emd::detail::Variant::fixed);
}

}  // extern "C"
