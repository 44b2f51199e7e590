// Records of their own for the directions of a complex mean, so that the
// extrema scans, end extensions and spline solves of several directions can
// run side by side; each record's arrays hold n + 4 slots.
#ifndef EMD_CORE_COMPLEX_DIRECTION_RECORDS_H
#define EMD_CORE_COMPLEX_DIRECTION_RECORDS_H

#include "emd_core.h"

namespace emd::detail {

// The directions worked side by side at most: the means take directions in
// groups of this many (fixed, not the thread count), so a large nbphases
// costs no more records than this.
constexpr int kDirectionGroup = 16;

// One direction's extrema and spline arrays; the projections' mean also
// keeps its extrema's sample indices.
struct DirectionRecord {
    extr_record extrema{};
    local_mean_record envelopes{};
    int *max_index = nullptr;
    int *min_index = nullptr;
};

// The records of the directions after the first of a group (the first
// works in the caller's own records). Arrays are taken cleared, so a
// record costs only the pages its extrema reach.
class DirectionRecords {
public:
    DirectionRecords() noexcept = default;
    DirectionRecords(const DirectionRecords &) = delete;
    DirectionRecords &operator=(const DirectionRecords &) = delete;
    ~DirectionRecords();

    // At least `count` records (at most kDirectionGroup - 1 are kept) of
    // `size` slots, of the curves' kind or the projections'; records
    // already taken stay. False when an array could not be had.
    bool prepare(int count, int size, bool curves) noexcept;

    int count() const noexcept { return count_; }
    DirectionRecord &operator[](int k) noexcept { return records_[k]; }

private:
    DirectionRecord records_[kDirectionGroup - 1];
    int count_ = 0;
    bool curves_ = false;
};

}  // namespace emd::detail

#endif  // EMD_CORE_COMPLEX_DIRECTION_RECORDS_H
