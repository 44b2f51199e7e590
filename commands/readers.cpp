// Arguments of the six commands: get_input and get_input_fix (emdc,
// emdc_fix), c_get_input and c_get_input_fix (cemdc, cemdc2 and their _fix
// forms).
//
// Position: 1 T, 2 X, 3 STOP or the iteration count, 4 NB_IMFS, and for a
// complex X 5 NBPHASES. All arguments are read before the order of T is
// checked; the first problem is the one reported, and on failure the record
// owns nothing. The real and complex readers share that shape; what differs
// between them (texts, how STOP is read, the rule of the iteration count,
// the record) is in the two Kind tables below, the rules themselves in the
// options' table.
#include <cstring>

#include "commands/arguments.h"
#include "emd_c.h"

namespace emd::detail {
namespace {

using options::Argument;

// STOP's type and shape text is its threshold's.
const char *stop_text() noexcept { return options::rule(Argument::threshold).host_type; }

enum class Variant { stop, fixed };

struct RealKind {
    using Input = emd_input;
    static constexpr bool complex = false;
    static constexpr const char *type_t = kInstantsText;
    // emdc's text has a leading space that emdc_fix's has not.
    static constexpr const char *type_t_stop = kSpacedInstantsText;
    static constexpr const char *type_x = "X must be  a double precision real vector.\n";
    static constexpr const char *shape_x = "X must be  a double precision real vector..\n";

    // One value is a threshold, or the largest number of IMFs when it is
    // the last of exactly three arguments and a whole number from 1 to
    // 2147483647; two values are threshold and tolerance.
    static Fetch read_stop(ArgumentReader &reader, int nb_args, Input &in) noexcept {
        HostMatrix stop;
        if (reader.real_matrix(3, stop_text(), stop) != Fetch::ok) return Fetch::failed;
        if (stop.empty()) return Fetch::ok;
        const int length = stop.length();
        if (length > 2) return reader.reject(stop_text());
        if (length == 1) {
            const double v = stop.real[0];
            if (nb_args == 3 && options::accepts(options::rule(Argument::stop_nb_imfs), v))
                in.nb_imfs = static_cast<int>(v);
            else
                in.threshold = v;
        } else {
            in.threshold = stop.real[0];
            in.tolerance = stop.real[1];
        }
        return check_stop_values(reader, in.threshold, in.tolerance);
    }

    // Any whole number that fits a 32-bit signed integer; 0 and negative
    // counts mean no sifting.
    static Fetch read_iterations(ArgumentReader &reader, Input &in) noexcept {
        return read_count(reader, 3, Argument::real_command_iterations, in.nb_iterations);
    }

    // NB_IMFS is read when it is the last of exactly four arguments.
    static bool reads_nb_imfs(int nb_args) noexcept { return nb_args == 4; }
    static Fetch read_nbphases(ArgumentReader &, Input &) noexcept { return Fetch::ok; }

    static double *copy_signal(const HostMatrix &x, int n) noexcept {
        double *signal = allocate<double>(static_cast<std::size_t>(n));
        if (signal != nullptr) std::memcpy(signal, x.real, static_cast<std::size_t>(n) * sizeof(double));
        return signal;
    }
};

struct ComplexKind {
    using Input = c_emd_input;
    static constexpr bool complex = true;
    static constexpr const char *type_t = kSpacedInstantsText;
    static constexpr const char *type_t_stop = type_t;
    static constexpr const char *type_x = "X must be a double precision complex vector.\n";
    static constexpr const char *shape_x = "X must be  a double precision complex vector..\n";

    // One value is the threshold, two are threshold and tolerance.
    static Fetch read_stop(ArgumentReader &reader, int, Input &in) noexcept {
        HostMatrix stop;
        if (reader.real_matrix(3, stop_text(), stop) != Fetch::ok) return Fetch::failed;
        if (stop.empty()) return Fetch::ok;
        const int length = stop.length();
        if (length > 2) return reader.reject(stop_text());
        in.threshold = stop.real[0];
        if (length == 2) in.tolerance = stop.real[1];
        return check_stop_values(reader, in.threshold, in.tolerance);
    }

    // Whole numbers from 0 to 4294967295.
    static Fetch read_iterations(ArgumentReader &reader, Input &in) noexcept {
        return read_count(reader, 3, Argument::complex_command_iterations, in.nb_iterations);
    }

    static bool reads_nb_imfs(int nb_args) noexcept { return nb_args >= 4; }

    static Fetch read_nbphases(ArgumentReader &reader, Input &in) noexcept {
        return read_count(reader, 5, Argument::nbphases, in.nbphases);
    }

    static emd_complex *copy_signal(const HostMatrix &x, int n) noexcept {
        auto *signal = allocate<emd_complex>(static_cast<std::size_t>(n));
        if (signal == nullptr) return nullptr;
        for (int i = 0; i < n; ++i) {
            signal[i].re = x.real[i];
            signal[i].im = x.imag[i];
        }
        return signal;
    }
};

template <class Kind>
typename Kind::Input read(void *context, int nb_args, SciErr *err, Variant variant) noexcept {
    ArgumentReader reader(context, err);
    typename Kind::Input in{};
    in.nb_imfs = options::default_count(Argument::nb_imfs);
    in.t_generated = 0;
    if constexpr (Kind::complex) in.nbphases = options::default_count(Argument::nbphases);
    if (variant == Variant::stop) {
        in.threshold = options::default_value(Argument::threshold);
        in.tolerance = options::default_value(Argument::tolerance);
    } else {
        in.nb_iterations = options::default_count(Argument::iterations);
    }

    HostMatrix t;
    if (read_instants_argument(reader, variant == Variant::stop ? Kind::type_t_stop : Kind::type_t, t) != Fetch::ok)
        return in;
    HostMatrix x;
    if (read_signal_argument(reader, Kind::complex, Kind::type_x, Kind::shape_x, x) != Fetch::ok) return in;
    const int n = x.length();

    int generated = 0;
    auto instants = HeapArray<double>::adopt(instants_copy(reader, t, n, generated));
    if (!instants) return in;
    in.t_generated = generated;

    if (nb_args >= 3) {
        const Fetch third =
            variant == Variant::stop ? Kind::read_stop(reader, nb_args, in) : Kind::read_iterations(reader, in);
        if (third != Fetch::ok) return in;
    }
    if (Kind::reads_nb_imfs(nb_args) && read_count(reader, 4, Argument::nb_imfs, in.nb_imfs) != Fetch::ok) return in;
    if (Kind::complex && nb_args >= 5 && Kind::read_nbphases(reader, in) != Fetch::ok) return in;

    // An infinite instant is as wrong as one out of order.
    if (!finite_and_increasing(instants.get(), n)) {
        reader.reject(kOrderText);
        return in;
    }

    auto *signal = Kind::copy_signal(x, n);
    if (signal == nullptr) {
        reader.reject_no_memory();
        return in;
    }
    in.n = n;
    in.t = instants.take();
    in.x = signal;
    return in;
}

}  // namespace
}  // namespace emd::detail

extern "C" {

EMD_API emd_input get_input(void *context, int nb_args, SciErr *err) noexcept {
    return emd::detail::read<emd::detail::RealKind>(context, nb_args, err, emd::detail::Variant::stop);
}

EMD_API emd_input get_input_fix(void *context, int nb_args, SciErr *err) noexcept {
    return emd::detail::read<emd::detail::RealKind>(context, nb_args, err, emd::detail::Variant::fixed);
}

EMD_API c_emd_input c_get_input(void *context, int nb_args, SciErr *err) noexcept {
    return emd::detail::read<emd::detail::ComplexKind>(context, nb_args, err, emd::detail::Variant::stop);
}

EMD_API c_emd_input c_get_input_fix(void *context, int nb_args, SciErr *err) noexcept {
    return emd::detail::read<emd::detail::ComplexKind>(context, nb_args, err, emd::detail::Variant::fixed);
}

}  // extern "C"
