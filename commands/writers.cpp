// The command results: one row per node (IMFs in order, residue last), one
// column per sample, stored column by column as the host wants; and the row
// of iteration counts without the residue's.
#include "commands/writers.h"

#include <climits>
#include <cstddef>
#include <cstdint>

#include "core/alloc.h"
#include "gateway/host.h"
#include "parallel/array_passes.h"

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

namespace {

// Rows taken a group at a time, all columns: each column then gets the
// group's values side by side (a cache line of the column-major result),
// while the rows are read in order. A group's columns are written in blocks
// on the pool (each block's elements are its own, so the bytes do not depend
// on the threads); the first group maps the result's fresh pages as it goes,
// on the threads that write them. Its rows are released once copied when the
// list may give them up.
constexpr std::size_t kRowGroup = 8;

// Columns of a block written, and their rows' pages dropped, at a time: the
// result's pages a thread maps before the rows' go back stay a small part of
// a block, so the peak hardly grows with the threads.
constexpr std::size_t kColumnPart = kArrayBlock / 4;

constexpr std::uintptr_t kPage = 4096;

void transpose(imf_list &list, std::size_t rows, std::size_t columns, bool complex, double *real, double *imag,
               bool release_rows, int threads) noexcept {
    imf_node *node = list.first;
    for (std::size_t first = 0; first < rows && node != nullptr; first += kRowGroup) {
        double *group[kRowGroup];
        imf_node *nodes[kRowGroup];
        std::size_t count = 0;
        for (; count < kRowGroup && first + count < rows && node != nullptr; ++count, node = node->next) {
            group[count] = node->values;
            nodes[count] = node;
        }
        auto columns_of_group = [&](std::size_t, std::size_t begin, std::size_t end) {
            const std::size_t per = complex ? 2 : 1;
            // Where each row's pages still held begin: whole pages before
            // it are gone, the page it falls in is dropped with the next part.
            std::uintptr_t held[kRowGroup];
            for (std::size_t r = 0; r < count; ++r) held[r] = reinterpret_cast<std::uintptr_t>(group[r] + per * begin);
            for (std::size_t part = begin; part < end; part += kColumnPart) {
                const std::size_t part_end = end - part < kColumnPart ? end : part + kColumnPart;
                if (first == 0) {
                    map_for_writing(real + part * rows, (part_end - part) * rows);
                    if (complex) map_for_writing(imag + part * rows, (part_end - part) * rows);
                }
                for (std::size_t j = part; j < part_end; ++j) {
                    double *re = real + j * rows + first;
                    if (complex) {
                        double *im = imag + j * rows + first;
                        for (std::size_t r = 0; r < count; ++r) {
                            re[r] = group[r][2 * j];
                            im[r] = group[r][2 * j + 1];
                        }
                    } else {
                        for (std::size_t r = 0; r < count; ++r) re[r] = group[r][j];
                    }
                }
                // Each row's part of a block is read by this block alone: once
                // written, its pages go back, so that rows and result are not
                // both held whole, not even a block's worth on each thread.
                if (release_rows) {
                    for (std::size_t r = 0; r < count; ++r) {
                        const auto to = reinterpret_cast<std::uintptr_t>(group[r] + per * part_end);
                        drop_pages(reinterpret_cast<void *>(held[r]), to - held[r]);
                        const std::uintptr_t page = to & ~(kPage - 1);
                        held[r] = page > held[r] ? page : held[r];
                    }
                }
            }
        };
        blocks_in_chunks(columns, threads, columns_of_group, [](std::size_t) {});
        if (release_rows) {
            for (std::size_t r = 0; r < count; ++r) {
                release(nodes[r]->values);
                nodes[r]->values = nullptr;
            }
            give_back_freed_memory();
        }
    }
}

// The matrix is the host's own, allocated on the calling thread and filled
// in place: no copy of it passes through the library, and none is made by
// the host. The counts row, small, is made first, so that running out of
// memory for it leaves no result behind.
bool write_results(imf_list &list, void *context, int rhs, int lhs, bool complex, bool release_rows,
                   int threads) noexcept {
    std::size_t elements = 0;
    if (!result_size(list, elements)) return false;
    HeapArray<double> counts;
    int count_columns = 0;
    if (!counts_row(list, lhs, counts, count_columns)) return false;

    const int host_rows = list.count > 0 ? list.count : 0;
    const int host_columns = list.length > 0 ? list.length : 0;
    double *real = nullptr, *imag = nullptr;
    const SciErr made = complex ? allocComplexMatrixOfDouble(context, rhs + 1, host_rows, host_columns, &real, &imag)
                                : allocMatrixOfDouble(context, rhs + 1, host_rows, host_columns, &real);
    // A host that could not make the matrix has no result 1, and says so
    // when the results are published.
    if (made.iErr == 0 && elements != 0 && real != nullptr && (!complex || imag != nullptr)) {
        const std::size_t rows = static_cast<std::size_t>(host_rows);
        transpose(list, rows, elements / rows, complex, real, imag, release_rows, threads);
    }
    if (lhs > 1) createMatrixOfDouble(context, rhs + 2, 1, count_columns, counts.get());
    return true;
}

}  // namespace

bool write_real_results(imf_list &list, void *context, int rhs, int lhs, bool release_rows, int threads) noexcept {
    return write_results(list, context, rhs, lhs, false, release_rows, threads);
}

bool write_complex_results(imf_list &list, void *context, int rhs, int lhs, bool release_rows,
                           int threads) noexcept {
    return write_results(list, context, rhs, lhs, true, release_rows, threads);
}

bool write_engine_results(const emd_result &r, void *context, int rhs, int lhs) noexcept {
    const auto rows = static_cast<std::size_t>(r.rows);
    if (r.n != 0 && rows > static_cast<std::size_t>(INT_MAX) / r.n) {
        Scierror(999, "%d rows of %d samples make a result larger than the host can hold.\n", r.rows,
                 static_cast<int>(r.n));
        return false;
    }
    const std::size_t elements = rows * r.n;
    HeapArray<double> real(elements);
    HeapArray<double> imag;
    if (r.is_complex) imag = HeapArray<double>(elements);
    HeapArray<double> counts(rows > 0 ? rows - 1 : 0);
    if (!real || (r.is_complex && !imag) || !counts) {
        report_no_memory_for_results();
        return false;
    }
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j < r.n; ++j) {
            if (r.is_complex) {
                real[i + j * rows] = r.imfs[2 * (i * r.n + j)];
                imag[i + j * rows] = r.imfs[2 * (i * r.n + j) + 1];
            } else {
                real[i + j * rows] = r.imfs[i * r.n + j];
            }
        }
    }
    for (std::size_t i = 0; i + 1 < rows; ++i) counts[i] = static_cast<double>(r.iterations[i]);
    const int host_rows = r.rows, columns = static_cast<int>(r.n);
    if (r.is_complex)
        createComplexMatrixOfDouble(context, rhs + 1, host_rows, columns, real.get(), imag.get());
    else
        createMatrixOfDouble(context, rhs + 1, host_rows, columns, real.get());
    if (lhs > 1) createMatrixOfDouble(context, rhs + 2, 1, host_rows - 1, counts.get());
    return true;
}

}  // namespace emd::detail

extern "C" {

// The caller's list keeps its rows.
EMD_API void write_output(imf_list list, void *context, int rhs, int lhs) noexcept {
    emd::detail::write_real_results(list, context, rhs, lhs, false, emd::detail::resolve_threads(0));
}

EMD_API void c_write_output(imf_list list, void *context, int rhs, int lhs) noexcept {
    emd::detail::write_complex_results(list, context, rhs, lhs, false, emd::detail::resolve_threads(0));
}

}  // extern "C"
