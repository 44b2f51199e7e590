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

constexpr const char *kTypeT = "T must be either empty or a double precision real vector.\n";
constexpr const char *kTypeX = "X must be a double precision real or complex vector.\n";
constexpr const char *kNoise = "NOISE must be a positive number.\n";
constexpr const char *kNoiseValue = "NOISE must be a positive number";
constexpr const char *kEnsemble = "ENSEMBLE must be a positive integer.\n";
constexpr const char *kEnsembleValue = "ENSEMBLE must be a positive integer";
constexpr const char *kIterations = "The number of iterations must be a positive integer.\n";
constexpr const char *kIterationsValue = "The number of iterations must be a positive integer";
constexpr const char *kNbImfs = "NB_IMFS must be a positive integer.\n";
constexpr const char *kNbImfsValue = "NB_IMFS must be a positive integer";
constexpr const char *kSeed = "SEED must be a whole number from 0 to 2^53.\n";
constexpr const char *kSeedValue = "SEED must be a whole number from 0 to 2^53";
constexpr const char *kNbPhases = "NBPHASES must be a positive integer.\n";
constexpr const char *kNbPhasesValue = "NBPHASES must be a positive integer";
constexpr const char *kNbPhasesReal = "NBPHASES is only for a complex X.\n";
constexpr const char *kOrder = "Values in T must be non decreasing";

// A count of at least 1 at position; an empty matrix keeps `value`.
Fetch read_count(ArgumentReader &reader, int position, const char *message, const char *value_message,
                 int &value) noexcept {
    const double *v = nullptr;
    if (reader.scalar(position, message, message, v) != Fetch::ok) return Fetch::failed;
    if (v == nullptr) return Fetch::ok;
    if (!is_whole_in(*v, 1.0, 2147483647.0)) return reader.reject(value_message);
    value = static_cast<int>(*v);
    return Fetch::ok;
}

Fetch read_noise(ArgumentReader &reader, double &noise) noexcept {
    const double *v = nullptr;
    if (reader.scalar(3, kNoise, kNoise, v) != Fetch::ok) return Fetch::failed;
    if (v == nullptr) return Fetch::ok;
    if (!(std::isfinite(*v) && *v > 0.0)) return reader.reject(kNoiseValue);
    noise = *v;
    return Fetch::ok;
}

Fetch read_seed(ArgumentReader &reader, unsigned long long &seed) noexcept {
    const double *v = nullptr;
    if (reader.scalar(7, kSeed, kSeed, v) != Fetch::ok) return Fetch::failed;
    if (v == nullptr) return Fetch::ok;
    if (!is_whole_in(*v, 0.0, 9007199254740992.0)) return reader.reject(kSeedValue);
    seed = static_cast<unsigned long long>(*v);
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
    if (read_instants_argument(reader, kTypeT, t) != Fetch::ok) return in;
    HostMatrix x;
    bool complex = false;
    if (read_signal(reader, x, complex) != Fetch::ok) return in;
    const int n = x.length();

    int generated = 0;
    auto instants = HeapArray<double>::adopt(instants_copy(reader, t, n, generated));
    if (!instants) return in;

    if (nb_args >= 3 && read_noise(reader, in.noise) != Fetch::ok) return in;
    if (nb_args >= 4 && read_count(reader, 4, kEnsemble, kEnsembleValue, in.ensemble) != Fetch::ok) return in;
    if (nb_args >= 5 && read_count(reader, 5, kIterations, kIterationsValue, in.iterations) != Fetch::ok) return in;
    if (nb_args >= 6 && read_count(reader, 6, kNbImfs, kNbImfsValue, in.nb_imfs) != Fetch::ok) return in;
    if (nb_args >= 7 && read_seed(reader, in.seed) != Fetch::ok) return in;
    if (nb_args >= 8) {
        if (!complex) {
            reader.reject(kNbPhasesReal);
            return in;
        }
        if (read_count(reader, 8, kNbPhases, kNbPhasesValue, in.nbphases) != Fetch::ok) return in;
    }

    if (!strictly_increasing(instants.get(), n)) {
        reader.reject(kOrder);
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
