// Where the engine's faces put the rows of a decomposition: arrays the
// caller owns, or arrays the library grows.
#ifndef EMD_DRIVER_ENGINE_ROWS_H
#define EMD_DRIVER_ENGINE_ROWS_H

#include <cstddef>

#include "core/alloc.h"
#include "driver/sift.h"
#include "driver/workspace.h"
#include "emd.h"
#include "parallel/array_passes.h"

namespace emd::detail {

// A sink of the result's rows that also lends the next row's storage, for a
// row formed in place: next_row() (null when it cannot be had), written,
// then keep(iterations).
class ResultRows : public RowSink {
public:
    virtual double *next_row() noexcept = 0;
    virtual void keep(int iterations) noexcept = 0;
};

// Rows into caller-owned arrays of a checked capacity.
class CallerRows final : public ResultRows {
public:
    CallerRows(emd_result &result, std::size_t row_doubles, int threads) noexcept
        : result_(result), doubles_(row_doubles), threads_(threads) {}
    bool add(const double *row, int iterations) noexcept override {
        double *const to = next_row();
        if (to == nullptr) return false;
        copy_doubles(to, row, doubles_, threads_);
        keep(iterations);
        return true;
    }
    double *next_row() noexcept override {
        if (result_.rows >= result_.capacity) return nullptr;  // defensive: the capacity covers the bound
        return result_.imfs + static_cast<std::size_t>(result_.rows) * doubles_;
    }
    void keep(int iterations) noexcept override {
        result_.iterations[result_.rows] = iterations;
        ++result_.rows;
    }

private:
    emd_result &result_;
    std::size_t doubles_;
    int threads_;
};

// Rows into arrays the library grows as they come (doubling, so that each
// row is moved a bounded number of times on average).
class LibraryRows final : public ResultRows {
public:
    LibraryRows(emd_result &result, std::size_t row_doubles, int threads) noexcept
        : result_(result), doubles_(row_doubles), threads_(threads) {}
    bool add(const double *row, int iterations) noexcept override {
        double *const to = next_row();
        if (to == nullptr) return false;
        copy_doubles(to, row, doubles_, threads_);
        keep(iterations);
        return true;
    }
    double *next_row() noexcept override {
        if (result_.rows == result_.capacity && !grow()) return nullptr;
        return result_.imfs + static_cast<std::size_t>(result_.rows) * doubles_;
    }
    void keep(int iterations) noexcept override {
        result_.iterations[result_.rows] = iterations;
        ++result_.rows;
    }

private:
    bool grow() noexcept {
        const int capacity = result_.capacity == 0 ? 4 : 2 * result_.capacity;
        auto *counts = static_cast<int *>(
            reallocate_bytes(result_.iterations, static_cast<std::size_t>(capacity), sizeof(int)));
        if (counts == nullptr) return false;
        result_.iterations = counts;
        const std::size_t doubles = static_cast<std::size_t>(capacity) * doubles_;
        if (doubles / doubles_ != static_cast<std::size_t>(capacity)) return false;
        auto *rows = static_cast<double *>(reallocate_bytes(result_.imfs, doubles, sizeof(double)));
        if (rows == nullptr) return false;
        result_.imfs = rows;
        result_.capacity = capacity;
        return true;
    }

    emd_result &result_;
    std::size_t doubles_;
    int threads_;
};

// The result record before a run: emptied (and zeroed unless the caller owns
// its arrays), n samples per row, who owns the arrays.
inline void open_result(emd_result &result, bool caller_owned, std::size_t n, bool complex) noexcept {
    if (!caller_owned) result = emd_result{};
    result.rows = 0;
    result.n = n;
    result.is_complex = complex ? 1 : 0;
    result.too_many_extrema = 0;
    result.owned = caller_owned ? 0 : 1;
}

// The status of a run: a sink that ran out of memory leaves no rows (and
// nothing the library allocated).
inline int close_result(SiftStatus status, emd_result &result, bool caller_owned) noexcept {
    if (status == SiftStatus::no_memory) {
        if (caller_owned)
            result.rows = 0;
        else
            emd_result_free(&result);
        return EMD_ERR_NO_MEMORY;
    }
    return status == SiftStatus::stopped ? EMD_STOPPED : EMD_OK;
}

// t, or 0, 1, ..., n - 1 made once in the workspace when t is null; null
// when they cannot be had.
inline const double *instants_or_indices(Workspace &w, const double *t, std::size_t n) noexcept {
    if (t != nullptr) return t;
    if (!w.instants) {
        w.instants = HeapArray<double>(n);
        if (!w.instants) return nullptr;
        for (std::size_t i = 0; i < n; ++i) w.instants[i] = static_cast<double>(i);
    }
    return w.instants.get();
}

}  // namespace emd::detail

#endif  // EMD_DRIVER_ENGINE_ROWS_H
