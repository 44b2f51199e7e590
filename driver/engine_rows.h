// Where the engine's faces put the rows of a decomposition: arrays the
// caller owns, or arrays the library grows.
#ifndef EMD_DRIVER_ENGINE_ROWS_H
#define EMD_DRIVER_ENGINE_ROWS_H

#include <cstddef>

#include "core/alloc.h"
#include "driver/sift.h"
#include "emd.h"
#include "parallel/array_passes.h"

namespace emd::detail {

// Rows into caller-owned arrays of a checked capacity.
class CallerRows final : public RowSink {
public:
    CallerRows(emd_result &result, std::size_t row_doubles, int threads) noexcept
        : result_(result), doubles_(row_doubles), threads_(threads) {}
    bool add(const double *row, int iterations) noexcept override {
        if (result_.rows >= result_.capacity) return false;  // defensive: the capacity covers the bound
        copy_doubles(result_.imfs + static_cast<std::size_t>(result_.rows) * doubles_, row, doubles_, threads_);
        result_.iterations[result_.rows] = iterations;
        ++result_.rows;
        return true;
    }

private:
    emd_result &result_;
    std::size_t doubles_;
    int threads_;
};

// Rows into arrays the library grows as they come (doubling, so that each
// row is moved a bounded number of times on average).
class LibraryRows final : public RowSink {
public:
    LibraryRows(emd_result &result, std::size_t row_doubles, int threads) noexcept
        : result_(result), doubles_(row_doubles), threads_(threads) {}
    bool add(const double *row, int iterations) noexcept override {
        if (result_.rows == result_.capacity && !grow()) return false;
        copy_doubles(result_.imfs + static_cast<std::size_t>(result_.rows) * doubles_, row, doubles_, threads_);
        result_.iterations[result_.rows] = iterations;
        ++result_.rows;
        return true;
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

}  // namespace emd::detail

#endif  // EMD_DRIVER_ENGINE_ROWS_H
