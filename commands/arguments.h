// Reading one command's arguments through the host, with the error protocol
// all four readers share: a failing host operation is reported with
// printError and leaves the host's code; a rejected argument is reported with
// Scierror(999) and leaves 999.
#ifndef EMD_COMMANDS_ARGUMENTS_H
#define EMD_COMMANDS_ARGUMENTS_H

#include <cstddef>

#include "core/alloc.h"
#include "emd_c.h"
#include "options/argument_rules.h"

namespace emd::detail {

// The texts for T that several readers give. Some commands put a space
// before the first; both spellings come from one string.
inline constexpr char kSpacedInstantsText[] = " T must be either empty or a double precision real vector.\n";
inline constexpr const char *kInstantsText = kSpacedInstantsText + 1;
inline constexpr const char *kOrderText = "Values in T must be non decreasing";

// A matrix of doubles as the host lends it: read only, not kept.
struct HostMatrix {
    int rows = 0;
    int cols = 0;
    const double *real = nullptr;
    const double *imag = nullptr;  // complex matrices only

    // A zero dimension means no element, whatever the other one says.
    bool empty() const noexcept { return rows <= 0 || cols <= 0; }
    std::size_t elements() const noexcept {
        return empty() ? 0 : static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    }
    // The larger dimension, for a row or a column; 0 when empty.
    int length() const noexcept { return empty() ? 0 : (rows > cols ? rows : cols); }
    bool is_vector() const noexcept { return rows == 1 || cols == 1; }
};

// What a fetch found; anything but `ok` has been reported and ends the read.
enum class Fetch { ok, failed };

class ArgumentReader {
public:
    ArgumentReader(void *context, SciErr *err) noexcept : context_(context), err_(err) { err_->iErr = 0; }

    // The real matrix of doubles at position. A value of another type, or a
    // complex matrix (whose real part alone the host would hand over), is
    // rejected with type_message.
    Fetch real_matrix(int position, const char *type_message, HostMatrix &out) noexcept;

    // The complex matrix of doubles at position; any other value, a real
    // matrix included, is rejected with type_message.
    Fetch complex_matrix(int position, const char *type_message, HostMatrix &out) noexcept;

    // The matrix of doubles at position, real (out.imag null) or complex;
    // a value of another type is rejected with type_message.
    Fetch double_matrix(int position, const char *type_message, HostMatrix &out) noexcept;

    // The real matrix at position, or a rejection with type_message; a real
    // matrix with more than one element is rejected with many_message. On
    // ok, `value` points to its single value, or is null when it has none.
    Fetch scalar(int position, const char *type_message, const char *many_message, const double *&value) noexcept;

    // The single string at position, into out (capacity chars with its NUL);
    // a value of another type, or a matrix of several strings, is rejected
    // with type_message. A longer string leaves out empty.
    Fetch short_string(int position, const char *type_message, char *out, std::size_t capacity) noexcept;

    // Whether the value at position is a matrix of strings, for an argument
    // that takes either a word or numbers.
    Fetch holds_strings(int position, bool &strings) noexcept;

    // Report and fail: Scierror(999, text) with the text as an argument, never as a format.
    Fetch reject(const char *message) noexcept;
    // The command's text for a value v that the rule refuses.
    Fetch reject_value(const options::Rule &rule, double v) noexcept;
    // Defensive: a private copy could not be had.
    Fetch reject_no_memory() noexcept;

private:
    Fetch host_failed(const SciErr &result) noexcept;
    Fetch address_and_type(int position, int *&address, int &type) noexcept;

    void *context_;
    SciErr *err_;
};

// The single value at position under the rule's range and texts; an
// empty matrix keeps value as it is. A count past the 32-bit signed range
// means "no practical limit" and is held as INT_MAX.
Fetch read_count(ArgumentReader &reader, int position, options::Argument argument, int &value) noexcept;
Fetch read_number(ArgumentReader &reader, int position, options::Argument argument, double &value) noexcept;

// The instants: 0, 1, ..., n - 1 when T has no element, else a copy of T's
// n values; null after reporting (length mismatch, no memory).
double *instants_copy(ArgumentReader &reader, const HostMatrix &t, int n, int &generated) noexcept;

// Position 1: T, a real row or column, or a matrix without element (then
// the instants are generated). type_message differs between the readers.
Fetch read_instants_argument(ArgumentReader &reader, const char *type_message, HostMatrix &t) noexcept;

// Position 2: X, a real or complex row or column of at least one sample.
Fetch read_signal_argument(ArgumentReader &reader, bool complex, const char *type_message, const char *shape_message,
                           HostMatrix &x) noexcept;

// The range checks of a STOP that had one or two values, threshold first.
Fetch check_stop_values(ArgumentReader &reader, double threshold, double tolerance) noexcept;

// True when every instant is finite and greater than the one before.
bool finite_and_increasing(const double *t, int n) noexcept;

}  // namespace emd::detail

#endif  // EMD_COMMANDS_ARGUMENTS_H
