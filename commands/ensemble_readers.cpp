// Position: 1 T, 2 X (real or complex), 3 NOISE, 4 ENSEMBLE, 5 the
// iteration count, 6 NB_IMFS, 7 SEED, 8 NBPHASES (complex X only). Every
// argument is read before the order of T is checked; the first problem is
// the one reported.
#include <cmath>
#include <cstring>

#include "commands/arguments.h"
#include "commands/ensemble_readers.h"

namespace emd::detail {
namespace {

constexpr const char *kTypeX = "X must be a double precision real or complex vector.\n";
constexpr const char *kNbPhasesReal = "NBPHASES is only for a complex X.\n";

// SEED, a whole number from 0 to 2^53, held exactly.
Fetch read_seed(ArgumentReader &reader, unsigned long long &seed) noexcept {
    double v = static_cast<double>(seed);
    if (read_number(reader, 7, options::Argument::seed, v) != Fetch::ok) return Fetch::failed;
    seed = static_cast<unsigned long long>(v);
    return Fetch::ok;
}

// X, a real or a complex row or column of at least one sample.
Fetch read_signal(ArgumentReader &reader, HostMatrix &x, bool &complex) noexcept {
    if (reader.double_matrix(2, kTypeX, x) != Fetch::ok) return Fetch::failed;
    complex = x.imag != nullptr;
    if (x.empty() || !x.is_vector()) return reader.reject(kTypeX);
    return Fetch::ok;
}

}  // namespace

EnsembleArguments read_ensemble_arguments(void *context, int nb_args, SciErr *err) noexcept {
    ArgumentReader reader(context, err);
    EnsembleArguments in;

    HostMatrix t;
    if (read_instants_argument(reader, kInstantsText, t) != Fetch::ok) return in;
    HostMatrix x;
    bool complex = false;
    if (read_signal(reader, x, complex) != Fetch::ok) return in;
    const int n = x.length();

    int generated = 0;
    auto instants = HeapArray<double>::adopt(instants_copy(reader, t, n, generated));
    if (!instants) return in;

    using options::Argument;
    if (nb_args >= 3 && read_number(reader, 3, Argument::noise, in.noise) != Fetch::ok) return in;
    if (nb_args >= 4 && read_count(reader, 4, Argument::ensemble, in.ensemble) != Fetch::ok) return in;
    if (nb_args >= 5 && read_count(reader, 5, Argument::iterations, in.iterations) != Fetch::ok) return in;
    if (nb_args >= 6 && read_count(reader, 6, Argument::ensemble_nb_imfs, in.nb_imfs) != Fetch::ok) return in;
    if (nb_args >= 7 && read_seed(reader, in.seed) != Fetch::ok) return in;
    if (nb_args >= 8) {
        if (!complex) {
            reader.reject(kNbPhasesReal);
            return in;
        }
        if (read_count(reader, 8, Argument::nbphases, in.nbphases) != Fetch::ok) return in;
    }

    if (!finite_and_increasing(instants.get(), n)) {
        reader.reject(kOrderText);
        return in;
    }

    const std::size_t doubles = static_cast<std::size_t>(n) * (complex ? 2 : 1);
    double *signal = allocate<double>(doubles);
    if (signal == nullptr) {
        reader.reject_no_memory();
        return in;
    }
    for (int i = 0; i < n; ++i) {
        if (complex) {
            signal[2 * i] = x.real[i];
            signal[2 * i + 1] = x.imag[i];
        } else {
            signal[i] = x.real[i];
        }
    }
    in.n = n;
    in.complex = complex;
    in.t = instants.take();
    in.x = signal;
    return in;
}

}  // namespace emd::detail
