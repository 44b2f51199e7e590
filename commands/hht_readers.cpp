/*
 * Turns the host's arguments into records that own their copies, so the computations never touch
 * host memory. Each public reader wraps the context in a NamedReader, runs an inner function that
 * stops at the first refused argument, and empties the record if that function did not end in
 * Fetch::ok. Shapes and options are checked before anything is allocated, and the copies come
 * last. IMF arrives column by column and leaves row by row, which is the layout the engine calls
 * are given.
 */
#include "commands/hht_readers.h"

#include <cmath>
#include <cstring>

#include "commands/arguments.h"
#include "commands/named_reader.h"
#include "emd.h"

namespace emd::detail {
namespace {

// These texts carry no command name, because some of them serve more than one command; the
// NamedReader, built with fname, supplies it.
constexpr const char *kImf = "IMF must be a double precision matrix, one row per IMF and the residue last.\n";
constexpr const char *kLength = "The rows of IMF and T must have the same length.\n";
constexpr const char *kTooLong = "IMF has too many samples for the spectrum.\n";
constexpr const char *kOrder = "Values in T must be finite and strictly increasing.\n";
constexpr const char *kTogether = "FMIN and FMAX must be given together.\n";
constexpr const char *kRange = "FMIN must be lower than FMAX.\n";
constexpr const char *kNoMemory = "not enough memory for a copy of the arguments.\n";
constexpr const char *kMethod = "METHOD must be one of 'hilbert', 'nht', 'dq' and 'zc'.\n";
constexpr const char *kMethodSamples = "METHOD needs rows of at least 3 samples.\n";
constexpr const char *kRealImf = "IMF must be a real double precision matrix, one row per IMF and the residue last.\n";
constexpr const char *kImfShape = "IMF must hold at least one IMF and the residue, of 3 samples or more.\n";
constexpr const char *kFinite = "IMF must be finite.\n";
constexpr const char *kNoEnergy = "The first IMF has no energy to set the noise level.\n";

// The spectrum's transform and spline count samples in int, with room to double.
constexpr int kMostSamples = 1 << 30;

// A value at position under the rule, or the empty matrix (present false).
Fetch read_value(NamedReader &r, int position, const options::Rule &rule, double &value, bool &present) noexcept {
    HostMatrix m;
    if (r.reader.real_matrix(position, r.named(rule.host_type), m) != Fetch::ok) return Fetch::failed;
    // An empty matrix returns ok with value untouched, so whatever the caller stored there
    // beforehand stands as the default.
    present = !m.empty();
    if (!present) return Fetch::ok;
    if (m.elements() != 1) return r.reject(rule.host_type);
    // The rule is applied before value is written, so a refused number never reaches the caller's
    // record.
    if (!options::accepts(rule, m.real[0])) {
        options::Text text;
        return r.reject(options::host_refusal(rule, m.real[0], text));
    }
    value = m.real[0];
    return Fetch::ok;
}

// Positions 3 to 5 of hhspectrumc.
Fetch read_spectrum_options(NamedReader &r, int nb_args, HhtInput &in) noexcept {
    using options::Argument;
    if (nb_args >= 3) {
        double bins = 0;
        bool given = false;
        if (read_value(r, 3, options::rule(Argument::nb_freq), bins, given) != Fetch::ok) return Fetch::failed;
        // The cast comes after the rule has accepted the number. For an empty matrix nb_freq keeps
        // its initial 0, which asks for the default.
        if (given) in.nb_freq = static_cast<int>(bins);
    }
    // Four arguments mean FMIN without FMAX. This is refused on the count alone, even if the
    // fourth argument is an empty matrix.
    if (nb_args == 4) return r.reject(kTogether);
    if (nb_args == 5) {
        bool has_min = false, has_max = false;
        if (read_value(r, 4, options::rule(Argument::fmin), in.fmin, has_min) != Fetch::ok) return Fetch::failed;
        if (read_value(r, 5, options::rule(Argument::fmax), in.fmax, has_max) != Fetch::ok) return Fetch::failed;
        // Two empty matrices are accepted and leave range_given false; one empty and one given are
        // refused.
        if (has_min != has_max) return r.reject(kTogether);
        // Equal limits are refused too, and the negated form also catches a NaN, for which every
        // comparison is false.
        if (has_min && !(in.fmin < in.fmax)) return r.reject(kRange);
        in.range_given = has_min;
    }
    return Fetch::ok;
}

// IMF, column-major on the host, into rows of n samples (pairs when complex).
bool copy_rows(const HostMatrix &imf, HhtInput &in) noexcept {
    const std::size_t rows = static_cast<std::size_t>(imf.rows), n = static_cast<std::size_t>(imf.cols);
    // A complex sample takes two neighbouring doubles, real part first, so the target index is
    // scaled by width.
    const std::size_t width = in.complex_rows ? 2 : 1;
    in.values = HeapArray<double>(rows * n * width);
    if (!in.values) return false;
    double *out = in.values.get();
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t j = 0; j < n; ++j) {
            // For 3 rows of 4 samples, row 1 and sample 2 are read at 1 + 2 * 3 = 7 and written at
            // 1 * 4 + 2 = 6, or at 12 and 13 when complex.
            const std::size_t from = r + j * rows, to = (r * n + j) * width;
            out[to] = imf.real[from];
            if (width == 2) out[to + 1] = imf.imag[from];
        }
    return true;
}

// Shared by hhtc and hhspectrumc; spectrum selects how the positions after IMF are read. The
// checks run from shapes to options to the order of T, and this sequence decides which problem is
// reported when there are several.
Fetch read(NamedReader &r, int nb_args, bool spectrum, HhtInput &in) noexcept {
    HostMatrix t;
    if (r.reader.real_matrix(1, r.named(kInstantsText), t) != Fetch::ok) return Fetch::failed;
    if (!t.empty() && !t.is_vector()) return r.reject(kInstantsText);
    HostMatrix imf;
    if (r.reader.double_matrix(2, r.named(kImf), imf) != Fetch::ok) return Fetch::failed;
    if (imf.empty()) return r.reject(kImf);
    const int n = imf.cols;
    // The length of T is compared with the columns of IMF, one per sample. An empty T skips the
    // comparison and gets generated instants below.
    if (t.length() != 0 && t.length() != n) return r.reject(kLength);
    if (n > kMostSamples) return r.reject(kTooLong);
    if (spectrum && read_spectrum_options(r, nb_args, in) != Fetch::ok) return Fetch::failed;
    if (!spectrum && nb_args >= 3) {
        char name[16];
        if (r.reader.short_string(3, r.named(kMethod), name, sizeof name) != Fetch::ok) return Fetch::failed;
        // A negative result marks an unknown name. Without a third argument, method keeps its
        // initial 0.
        in.method = emd_hht_method_from_name(name);
        if (in.method < 0) return r.reject(kMethod);
        // The minimum length of the method is enforced here for real rows only; complex rows pass
        // with any length.
        if (imf.imag == nullptr && n < emd_hht_method_min_samples(in.method)) return r.reject(kMethodSamples);
    }
    if (t.length() != 0 && !finite_and_increasing(t.real, n)) return r.reject(kOrder);

    in.n = n;
    in.rows = imf.rows;
    // Must be set before copy_rows, which takes the width of a sample from it.
    in.complex_rows = imf.imag != nullptr;
    in.t = HeapArray<double>(static_cast<std::size_t>(n));
    // The || stops at the first failure, so IMF is not copied when the instants could not be
    // allocated.
    if (!in.t || !copy_rows(imf, in)) return r.reject(kNoMemory);
    if (t.length() == 0) {
        // An empty T stands for the sample numbers: n = 4 gives 0, 1, 2, 3.
        for (int i = 0; i < n; ++i) in.t[static_cast<std::size_t>(i)] = static_cast<double>(i);
    } else {
        std::memcpy(in.t.get(), t.real, static_cast<std::size_t>(n) * sizeof(double));
    }
    return Fetch::ok;
}

Fetch read_significance(NamedReader &r, int nb_args, SignificanceInput &in) noexcept {
    HostMatrix imf;
    if (r.reader.real_matrix(1, r.named(kRealImf), imf) != Fetch::ok) return Fetch::failed;
    // Two rows are one IMF and the residue. An empty matrix fails here as well, so it needs no
    // check of its own.
    if (imf.rows < 2 || imf.cols < 3) return r.reject(kImfShape);
    if (imf.cols > kMostSamples) return r.reject(kTooLong);
    bool given = false;
    // Set before the read because read_value leaves alpha alone for an empty matrix; an omitted
    // and an empty ALPHA thus give the same default.
    in.alpha = options::default_value(options::Argument::alpha);
    if (nb_args >= 2 && read_value(r, 2, options::rule(options::Argument::alpha), in.alpha, given) != Fetch::ok)
        return Fetch::failed;
    const std::size_t rows = static_cast<std::size_t>(imf.rows), n = static_cast<std::size_t>(imf.cols);
    // This covers the residue row too, although it is not copied: a NaN there refuses the whole
    // call.
    for (std::size_t k = 0; k < imf.elements(); ++k)
        if (!std::isfinite(imf.real[k])) return r.reject(kFinite);
    bool energy = false;
    // The first IMF is row 0, found at every rows-th element: 0, 3, 6 and so on for 3 rows. One
    // nonzero sample is enough, and as nothing is squared, very small values cannot underflow to
    // zero.
    for (std::size_t j = 0; j < n; ++j) energy = energy || imf.real[j * rows] != 0.0;
    if (!energy) return r.reject(kNoEnergy);
    in.n = imf.cols;
    in.imfs = imf.rows - 1;
    in.values = HeapArray<double>((rows - 1) * n);
    if (!in.values) return r.reject(kNoMemory);
    // The bound k + 1 < rows leaves out the last row, the residue, matching the (rows - 1) * n
    // doubles allocated.
    for (std::size_t k = 0; k + 1 < rows; ++k)
        for (std::size_t j = 0; j < n; ++j) in.values[k * n + j] = imf.real[k + j * rows];
    return Fetch::ok;
}

}  // namespace

void read_significance_input(void *context, const char *fname, int nb_args, SciErr *err,
                             SignificanceInput &in) noexcept {
    NamedReader r(context, fname, err);
    // A failure can come after some fields are filled, so assigning a fresh record drops them all.
    if (read_significance(r, nb_args, in) != Fetch::ok) in = SignificanceInput{};
}

void read_hht_input(void *context, const char *fname, int nb_args, bool spectrum, SciErr *err,
                    HhtInput &in) noexcept {
    NamedReader r(context, fname, err);
    // The copy of the instants may already exist when that of IMF fails; the reset releases it.
    if (read(r, nb_args, spectrum, in) != Fetch::ok) in = HhtInput{};
}

}  // namespace emd::detail
