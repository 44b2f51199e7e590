// Position: 1 T, 2 X (real, n x N), 3 STOP or the iteration count, 4
// NB_IMFS, 5 NDIRS. Every argument is read before the order of T is
// checked; the first problem is the one reported.
#include "commands/multivariate_readers.h"

#include <cmath>

#include "commands/arguments.h"
#include "gateway/host.h"
#include "options/argument_rules.h"

namespace emd::detail {
namespace {

constexpr const char *kTypeT = "T must be either empty or a real vector.\n";
constexpr const char *kTypeX = "X must be a real matrix with one column per channel.\n";
constexpr const char *kEmptyX = "X must hold at least one sample of one channel.\n";
constexpr const char *kStop = "STOP must be a threshold, or [threshold, tolerance].\n";
constexpr const char *kThreshold = "The threshold must lie between 0 and 1.\n";
constexpr const char *kTolerance = "The tolerance must lie in [0, 1).\n";
constexpr const char *kOrder = "Values in T must be strictly increasing.\n";

// Both values are checked before either is stored, so a refused pair such as [0.05, 1] leaves the
// record's threshold and tolerance as they were. A single value replaces the threshold alone.
Fetch read_stop(ArgumentReader &reader, MultivariateArguments &in) noexcept {
    HostMatrix stop;
    if (reader.real_matrix(3, kStop, stop) != Fetch::ok) return Fetch::failed;
    // Tested before the shape, and before stop.real[0] is read; the defaults already in the record
    // stand.
    if (stop.empty()) return Fetch::ok;
    if (!stop.is_vector() || stop.elements() > 2) return reader.reject(kStop);
    using options::accepts, options::rule, options::Argument;
    if (!accepts(rule(Argument::threshold), stop.real[0])) return reader.reject(kThreshold);
    if (stop.elements() == 2 && !accepts(rule(Argument::tolerance), stop.real[1])) return reader.reject(kTolerance);
    in.threshold = stop.real[0];
    if (stop.elements() == 2) in.tolerance = stop.real[1];
    return Fetch::ok;
}

}  // namespace

// The record's t and x stay null until the last lines, so each early return hands back a record
// that owns nothing.
MultivariateArguments read_multivariate_arguments(void *context, int nb_args, bool fixed, SciErr *err) noexcept {
    ArgumentReader reader(context, err);
    MultivariateArguments in;

    HostMatrix t;
    if (read_instants_argument(reader, kTypeT, t) != Fetch::ok) return in;
    HostMatrix x;
    if (reader.real_matrix(2, kTypeX, x) != Fetch::ok) return in;
    if (x.empty()) {
        reader.reject(kEmptyX);
        return in;
    }
    // A row is one channel; otherwise each column is one.
    const bool row = x.rows == 1;
    const int n = row ? x.cols : x.rows;
    const int channels = row ? 1 : x.cols;
    // Samples lie column after column: with n = 100, sample 5 of the third channel (c = 2) is at
    // 205. The index is widened to size_t before the multiplication, so a large matrix can't
    // overflow an int.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(x.real[static_cast<std::size_t>(c) * n + i])) {
                Scierror(999, "X: channel %d holds a NaN or an infinite sample.\n", c + 1);
                // Scierror is called directly here, to give the channel's number, so the failure
                // has to be marked by hand; with iErr left at 0 the caller would take the empty
                // record for a success.
                err->iErr = 999;
                return in;
            }

    int generated = 0;
    // The HeapArray owns the instants from here on, so the returns below release them.
    auto instants = HeapArray<double>::adopt(instants_copy(reader, t, n, generated));
    if (!instants) return in;

    using options::Argument;
    if (nb_args >= 3) {
        // Both branches yield true on failure.
        if (fixed ? read_count(reader, 3, Argument::multivariate_iterations, in.iterations) != Fetch::ok
                  : read_stop(reader, in) != Fetch::ok)
            return in;
    }
    if (nb_args >= 4 && read_count(reader, 4, Argument::nb_imfs, in.nb_imfs) != Fetch::ok) return in;
    if (nb_args >= 5 && read_count(reader, 5, Argument::ndirs, in.ndirs) != Fetch::ok) return in;

    if (!finite_and_increasing(instants.get(), n)) {
        reader.reject(kOrder);
        return in;
    }
    const std::size_t doubles = x.elements();
    double *signal = allocate<double>(doubles);
    if (signal == nullptr) {
        reader.reject_no_memory();
        return in;
    }
    for (std::size_t i = 0; i < doubles; ++i) signal[i] = x.real[i];
    in.n = n;
    in.channels = channels;
    // Ownership passes to the record only now, when no step that can fail remains; an earlier
    // take() would leak on a failed allocation.
    in.t = instants.take();
    in.x = signal;
    return in;
}

}  // namespace emd::detail
