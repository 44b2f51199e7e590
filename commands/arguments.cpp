/*
 * Fetches a command's arguments from the host, checks them and reports what is wrong. The matrix
 * and string fetches start at address_and_type, test the type, then ask the host for dimensions
 * and data. Matrices come back as pointers into the host's memory, so instants_copy makes a
 * private copy of T. Failures end in host_failed or reject, which both leave a nonzero code in the
 * shared SciErr. Later host calls overwrite that SciErr, so a caller must stop at the first
 * Fetch::failed or the failure is lost.
 */
#include "commands/arguments.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "gateway/host.h"

namespace emd::detail {

Fetch ArgumentReader::host_failed(const SciErr &result) noexcept {
    *err_ = result;
    printError(err_, 0);
    return Fetch::failed;
}

Fetch ArgumentReader::reject(const char *message) noexcept {
    Scierror(999, "%s", message);
    // Scierror is not handed err_, so the code is set by hand. run_command goes by err.iErr: with
    // 0 left there it would decompose a record that was never filled.
    err_->iErr = 999;
    return Fetch::failed;
}

Fetch ArgumentReader::reject_value(const options::Rule &rule, double v) noexcept {
    // Lent to host_refusal as a buffer: the message may point into it, so it has to live until
    // reject has reported.
    options::Text text;
    return reject(options::host_refusal(rule, v, text));
}

Fetch ArgumentReader::reject_no_memory() noexcept {
    return reject("Not enough memory for a copy of the arguments.\n");
}

Fetch ArgumentReader::address_and_type(int position, int *&address, int &type) noexcept {
    address = nullptr;
    SciErr r = getVarAddressFromPosition(context_, position, &address);
    *err_ = r;
    // The type is looked up through the address, so a failed lookup must end here. err_ takes the
    // result even on success, which clears an older code.
    if (r.iErr != 0) return host_failed(r);
    type = 0;
    r = getVarType(context_, address, &type);
    *err_ = r;
    if (r.iErr != 0) return host_failed(r);
    return Fetch::ok;
}

Fetch ArgumentReader::real_matrix(int position, const char *type_message, HostMatrix &out) noexcept {
    int *address = nullptr;
    int type = 0;
    if (address_and_type(position, address, type) != Fetch::ok) return Fetch::failed;
    if (type != EMD_HOST_MATRIX_OF_DOUBLE || isVarComplex(context_, address) != 0) return reject(type_message);
    double *real = nullptr;
    SciErr r = getMatrixOfDouble(context_, address, &out.rows, &out.cols, &real);
    *err_ = r;
    if (r.iErr != 0) return host_failed(r);
    out.real = real;
    // Cleared so that an out used before cannot keep an old imaginary pointer.
    out.imag = nullptr;
    return Fetch::ok;
}

Fetch ArgumentReader::complex_matrix(int position, const char *type_message, HostMatrix &out) noexcept {
    int *address = nullptr;
    int type = 0;
    if (address_and_type(position, address, type) != Fetch::ok) return Fetch::failed;
    if (type != EMD_HOST_MATRIX_OF_DOUBLE || isVarComplex(context_, address) == 0) return reject(type_message);
    double *real = nullptr;
    double *imag = nullptr;
    SciErr r = getComplexMatrixOfDouble(context_, address, &out.rows, &out.cols, &real, &imag);
    *err_ = r;
    if (r.iErr != 0) return host_failed(r);
    out.real = real;
    out.imag = imag;
    return Fetch::ok;
}

Fetch ArgumentReader::double_matrix(int position, const char *type_message, HostMatrix &out) noexcept {
    int *address = nullptr;
    int type = 0;
    if (address_and_type(position, address, type) != Fetch::ok) return Fetch::failed;
    if (type != EMD_HOST_MATRIX_OF_DOUBLE) return reject(type_message);
    double *real = nullptr;
    double *imag = nullptr;
    // For a real matrix imag keeps its null, which is how a caller tells the two kinds apart.
    SciErr r = isVarComplex(context_, address) != 0
                   ? getComplexMatrixOfDouble(context_, address, &out.rows, &out.cols, &real, &imag)
                   : getMatrixOfDouble(context_, address, &out.rows, &out.cols, &real);
    *err_ = r;
    if (r.iErr != 0) return host_failed(r);
    out.real = real;
    out.imag = imag;
    return Fetch::ok;
}

Fetch ArgumentReader::short_string(int position, const char *type_message, char *out,
                                   std::size_t capacity) noexcept {
    int *address = nullptr;
    int type = 0;
    out[0] = '\0';
    if (address_and_type(position, address, type) != Fetch::ok) return Fetch::failed;
    if (type != EMD_HOST_MATRIX_OF_STRING) return reject(type_message);
    int rows = 0, cols = 0, length = 0;
    SciErr r = getMatrixOfString(context_, address, &rows, &cols, nullptr, nullptr);
    *err_ = r;
    if (r.iErr != 0) return host_failed(r);
    // Must come before the next call: length is a single int and the host writes one length per
    // string, so a 1-by-2 matrix would write past it.
    if (rows != 1 || cols != 1) return reject(type_message);
    r = getMatrixOfString(context_, address, &rows, &cols, &length, nullptr);
    *err_ = r;
    if (r.iErr != 0) return host_failed(r);
    // The NUL needs a place too: with capacity 8, 7 characters fit, while 8 return ok with out
    // still empty. A caller must therefore read an empty out as possibly too long.
    if (length < 0 || static_cast<std::size_t>(length) >= capacity) return Fetch::ok;
    char *text = out;
    r = getMatrixOfString(context_, address, &rows, &cols, &length, &text);
    *err_ = r;
    if (r.iErr != 0) return host_failed(r);
    out[length] = '\0';
    return Fetch::ok;
}

Fetch ArgumentReader::holds_strings(int position, bool &strings) noexcept {
    int *address = nullptr;
    int type = 0;
    strings = false;
    if (address_and_type(position, address, type) != Fetch::ok) return Fetch::failed;
    // Only the type counts: a matrix of several strings gives true as well, and short_string
    // rejects it later.
    strings = type == EMD_HOST_MATRIX_OF_STRING;
    return Fetch::ok;
}

Fetch ArgumentReader::scalar(int position, const char *type_message, const char *many_message,
                             const double *&value) noexcept {
    HostMatrix m;
    value = nullptr;
    if (real_matrix(position, type_message, m) != Fetch::ok) return Fetch::failed;
    // Having no element is not an error: value stays null, and the readers built on this keep
    // their default.
    if (m.empty()) return Fetch::ok;
    if (m.elements() > 1) return reject(many_message);
    value = m.real;
    return Fetch::ok;
}

namespace {

// The value at position when the rule takes it; null for an empty matrix.
Fetch read_value(ArgumentReader &reader, int position, const options::Rule &rule, const double *&value) noexcept {
    // A rule without its own text for several values falls back on its type text.
    const char *many = rule.host_many != nullptr ? rule.host_many : rule.host_type;
    if (reader.scalar(position, rule.host_type, many, value) != Fetch::ok) return Fetch::failed;
    if (value != nullptr && !options::accepts(rule, *value)) return reader.reject_value(rule, *value);
    return Fetch::ok;
}

}  // namespace

Fetch read_count(ArgumentReader &reader, int position, options::Argument argument, int &value) noexcept {
    const double *v = nullptr;
    if (read_value(reader, position, options::rule(argument), v) != Fetch::ok) return Fetch::failed;
    // Clamped before the cast, because converting a double beyond int's range is undefined: 3e9
    // becomes 2147483647, while 12 stays 12.
    if (v != nullptr) value = *v > static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(*v);
    return Fetch::ok;
}

Fetch read_number(ArgumentReader &reader, int position, options::Argument argument, double &value) noexcept {
    const double *v = nullptr;
    if (read_value(reader, position, options::rule(argument), v) != Fetch::ok) return Fetch::failed;
    if (v != nullptr) value = *v;
    return Fetch::ok;
}

double *instants_copy(ArgumentReader &reader, const HostMatrix &t, int n, int &generated) noexcept {
    const int length = t.length();
    // n is the length of X. Length 0 passes and asks for generated instants; 3 instants for 4
    // samples are refused.
    if (length != 0 && length != n) {
        reader.reject("X and T must have the same length.\n");
        return nullptr;
    }
    double *copy = allocate<double>(static_cast<std::size_t>(n));
    if (copy == nullptr) {
        reader.reject_no_memory();
        return nullptr;
    }
    // generated is written on this branch alone, so the caller sets it to 0 beforehand. With n = 4
    // the instants are 0, 1, 2, 3.
    if (length == 0) {
        generated = 1;
        for (int i = 0; i < n; ++i) copy[i] = static_cast<double>(i);
    } else {
        std::memcpy(copy, t.real, static_cast<std::size_t>(n) * sizeof(double));
    }
    return copy;
}

Fetch read_instants_argument(ArgumentReader &reader, const char *type_message, HostMatrix &t) noexcept {
    if (reader.real_matrix(1, type_message, t) != Fetch::ok) return Fetch::failed;
    // Only 0-by-0 stands for the default instants: a 0-by-3 or 3-by-0 T is
    // a matrix of the wrong shape, not an empty one.
    const bool none = t.rows == 0 && t.cols == 0;
    // Both tests are needed: a 0-by-1 matrix counts as a vector by its dimensions, yet has no
    // element.
    if (!none && (t.empty() || !t.is_vector()))
        return reader.reject(kInstantsText);
    return Fetch::ok;
}

Fetch read_signal_argument(ArgumentReader &reader, bool complex, const char *type_message, const char *shape_message,
                           HostMatrix &x) noexcept {
    const Fetch got = complex ? reader.complex_matrix(2, type_message, x) : reader.real_matrix(2, type_message, x);
    if (got != Fetch::ok) return Fetch::failed;
    // Refusing an empty X here gives the later steps n >= 1.
    if (x.empty() || !x.is_vector()) return reader.reject(shape_message);
    return Fetch::ok;
}

Fetch check_stop_values(ArgumentReader &reader, double threshold, double tolerance) noexcept {
    const options::Rule &first = options::rule(options::Argument::threshold);
    // When both values are out of range, the threshold is the one reported.
    if (!options::accepts(first, threshold)) return reader.reject_value(first, threshold);
    const options::Rule &second = options::rule(options::Argument::tolerance);
    if (!options::accepts(second, tolerance)) return reader.reject_value(second, tolerance);
    return Fetch::ok;
}

// Equal neighbours fail too: 0, 1, 1 stops at k = 2. The test k > 0 keeps t[k - 1] from reading
// before the array, and n = 0 gives true.
bool finite_and_increasing(const double *t, int n) noexcept {
    for (int k = 0; k < n; ++k)
        if (!std::isfinite(t[k]) || (k > 0 && !(t[k] > t[k - 1]))) return false;
    return true;
}

}  // namespace emd::detail
