// Arguments of emdc (get_input) and emdc_fix (get_input_fix).
//
// Position: 1 T, 2 X, 3 STOP or the iteration count, 4 NB_IMFS. The checks
// run in a fixed order and the first problem is the one reported; on
// failure the record owns nothing.
#include <climits>
#include <cstring>

#include "commands/arguments.h"
#include "emd_c.h"

namespace emd::detail {
namespace {

constexpr const char *kTypeT = "T must be either empty or a double precision real vector.\n";
constexpr const char *kTypeTLeadingSpace = " T must be either empty or a double precision real vector.\n";
constexpr const char *kTypeX = "X must be  a double precision real vector.\n";
constexpr const char *kShapeX = "X must be  a double precision real vector..\n";
constexpr const char *kStop = "STOP must be a real vector of 1 or 2 elements.\n";
constexpr const char *kIterations = "The number of iterations must be a positive integer.\n";
constexpr const char *kIterationsValue = "The number of iterations must be a positive integer";
constexpr const char *kOrder = "Values in T must be non decreasing";

// Position 3 of emdc: one value is a threshold, or the largest number of
// IMFs when it is the last of exactly three arguments and a whole number
// from 1 to 2147483647; two values are threshold and tolerance.
Fetch read_stop(ArgumentReader &reader, int nb_args, emd_input &in) noexcept {
    HostMatrix stop;
    if (reader.real_matrix(3, kStop, stop) != Fetch::ok) return Fetch::failed;
    if (stop.empty()) return Fetch::ok;
    const int length = stop.length();
    if (length > 2) return reader.reject(kStop);
    if (length == 1) {
        const double v = stop.real[0];
        if (nb_args == 3 && is_whole_in(v, 1.0, 2147483647.0))
            in.nb_imfs = static_cast<int>(v);
        else
            in.threshold = v;
    } else {
        in.threshold = stop.real[0];
        in.tolerance = stop.real[1];
    }
    return check_stop_values(reader, in.threshold, in.tolerance);
}

// Position 3 of emdc_fix: any whole number that fits a 32-bit signed
// integer; 0 and negative counts mean no sifting.
Fetch read_iterations(ArgumentReader &reader, emd_input &in) noexcept {
    const double *value = nullptr;
    if (reader.scalar(3, kIterations, kIterations, value) != Fetch::ok) return Fetch::failed;
    if (value == nullptr) return Fetch::ok;
    if (!is_whole_in(*value, -2147483648.0, 2147483647.0)) return reader.reject(kIterationsValue);
    in.nb_iterations = static_cast<int>(*value);
    return Fetch::ok;
}

enum class Variant { stop, fixed };

emd_input read_real(void *context, int nb_args, SciErr *err, Variant variant) noexcept {
    ArgumentReader reader(context, err);
    emd_input in{};
    in.nb_imfs = 0;
    in.t_generated = 0;
    if (variant == Variant::stop) {
        in.threshold = 0.05;
        in.tolerance = 0.05;
    } else {
        in.nb_iterations = 10;
    }

    HostMatrix t;
    if (read_instants_argument(reader, variant == Variant::stop ? kTypeTLeadingSpace : kTypeT, t) != Fetch::ok)
        return in;
    HostMatrix x;
    if (read_signal_argument(reader, false, kTypeX, kShapeX, x) != Fetch::ok) return in;
    const int n = x.length();

    int generated = 0;
    auto instants = HeapArray<double>::adopt(instants_copy(reader, t, n, generated));
    if (!instants) return in;
    in.t_generated = generated;

    if (nb_args >= 3) {
        const Fetch third = variant == Variant::stop ? read_stop(reader, nb_args, in) : read_iterations(reader, in);
        if (third != Fetch::ok) return in;
    }
    if (nb_args == 4 && read_nb_imfs(reader, in.nb_imfs) != Fetch::ok) return in;

    if (!strictly_increasing(instants.get(), n)) {
        reader.reject(kOrder);
        return in;
    }

    double *signal = allocate<double>(static_cast<std::size_t>(n));
    if (signal == nullptr) {
        reader.reject_no_memory();
        return in;
    }
    std::memcpy(signal, x.real, static_cast<std::size_t>(n) * sizeof(double));
    in.n = n;
    in.t = instants.take();
    in.x = signal;
    return in;
}

}  // namespace
}  // namespace emd::detail

extern "C" {

EMD_API emd_input get_input(void *context, int nb_args, SciErr *err) noexcept {
    return emd::detail::read_real(context, nb_args, err, emd::detail::Variant::stop);
}

EMD_API emd_input get_input_fix(void *context, int nb_args, SciErr *err) noexcept {
    return emd::detail::read_real(context, nb_args, err, emd::detail::Variant::fixed);
}

}  // extern "C"
