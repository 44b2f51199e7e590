// The command results: one row per node (IMFs in order, residue last), one
// column per sample, stored column by column as the host wants; and the row
// of iteration counts without the residue's.
#include "commands/writers.h"

#include <climits>
#include <cstddef>

#include "core/alloc.h"
#include "gateway/host.h"

namespace emd::detail {
namespace {

// rows x columns elements, or false (after saying so) when the host's
// matrix dimensions cannot describe that many.
bool result_size(const imf_list &list, std::size_t &elements) noexcept {
    const std::size_t rows = list.count > 0 ? static_cast<std::size_t>(list.count) : 0;
    const std::size_t columns = list.length > 0 ? static_cast<std::size_t>(list.length) : 0;
    if (columns != 0 && rows > static_cast<std::size_t>(INT_MAX) / columns) {
        Scierror(999, "%d rows of %d samples make a result larger than the host can hold.\n", list.count,
                 list.length);
        return false;
    }
    elements = rows * columns;
    return true;
}

void report_no_memory_for_results() noexcept {
    Scierror(999, "%s", "Not enough memory for the results.\n");
}

// The counts row, when asked for: false after reporting when it cannot be had.
bool counts_row(const imf_list &list, int lhs, HeapArray<double> &counts, int &columns) noexcept {
    columns = list.count > 0 ? list.count - 1 : 0;
    if (lhs <= 1) return true;
    counts = HeapArray<double>(static_cast<std::size_t>(columns));
    if (!counts) {
        report_no_memory_for_results();
        return false;
    }
    int i = 0;
    for (const imf_node *node = list.first; node != nullptr && i < columns; node = node->next, ++i)
        counts[static_cast<std::size_t>(i)] = static_cast<double>(node->iterations);
    return true;
}

}  // namespace

bool write_real_results(const imf_list &list, void *context, int rhs, int lhs) noexcept {
    std::size_t elements = 0;
    if (!result_size(list, elements)) return false;
    HeapArray<double> values(elements);
    HeapArray<double> counts;
    int count_columns = 0;
    if (!values) {
        report_no_memory_for_results();
        return false;
    }
    if (!counts_row(list, lhs, counts, count_columns)) return false;

    const std::size_t rows = list.count > 0 ? static_cast<std::size_t>(list.count) : 0;
    const std::size_t columns = elements != 0 ? elements / rows : 0;
    std::size_t i = 0;
    for (const imf_node *node = list.first; node != nullptr && i < rows; node = node->next, ++i)
        for (std::size_t j = 0; j < columns; ++j) values[i + j * rows] = node->values[j];

    createMatrixOfDouble(context, rhs + 1, list.count > 0 ? list.count : 0, list.length > 0 ? list.length : 0,
                         values.get());
    if (lhs > 1) createMatrixOfDouble(context, rhs + 2, 1, count_columns, counts.get());
    return true;
}

bool write_complex_results(const imf_list &list, void *context, int rhs, int lhs) noexcept {
    std::size_t elements = 0;
    if (!result_size(list, elements)) return false;
    HeapArray<double> real(elements);
    HeapArray<double> imag(elements);
    HeapArray<double> counts;
    int count_columns = 0;
    if (!real || !imag) {
        report_no_memory_for_results();
        return false;
    }
    if (!counts_row(list, lhs, counts, count_columns)) return false;

    const std::size_t rows = list.count > 0 ? static_cast<std::size_t>(list.count) : 0;
    const std::size_t columns = elements != 0 ? elements / rows : 0;
    std::size_t i = 0;
    for (const imf_node *node = list.first; node != nullptr && i < rows; node = node->next, ++i) {
        const auto *samples = reinterpret_cast<const emd_complex *>(node->values);
        for (std::size_t j = 0; j < columns; ++j) {
            real[i + j * rows] = samples[j].re;
            imag[i + j * rows] = samples[j].im;
        }
    }

    createComplexMatrixOfDouble(context, rhs + 1, list.count > 0 ? list.count : 0,
                                list.length > 0 ? list.length : 0, real.get(), imag.get());
    if (lhs > 1) createMatrixOfDouble(context, rhs + 2, 1, count_columns, counts.get());
    return true;
}

}  // namespace emd::detail

extern "C" {

EMD_API void write_output(imf_list list, void *context, int rhs, int lhs) noexcept {
    emd::detail::write_real_results(list, context, rhs, lhs);
}

EMD_API void c_write_output(imf_list list, void *context, int rhs, int lhs) noexcept {
    emd::detail::write_complex_results(list, context, rhs, lhs);
}

}  // extern "C"
