/*
 * Holds a growing set of per-direction workspaces and reuses them across calls. Their kind is
 * fixed once one exists, and curves_ then selects the matching freers in the destructor.
 */
#include "core/complex/direction_records.h"

#include <cstddef>

#include "core/alloc.h"

namespace emd::detail {

namespace {

void free_record(DirectionRecord &r, bool curves) noexcept {
    if (curves) {
        c_free_extr(r.extrema);
        c_free_local_mean(r.envelopes);
    } else {
        free_extr(r.extrema);
        free_local_mean(r.envelopes);
    }
    release(r.max_index);
    release(r.min_index);
}

}  // namespace

DirectionRecords::~DirectionRecords() {
    for (int k = 0; k < count_; ++k) free_record(records_[k], curves_);
}

// Only missing records are added, and a count above kDirectionGroup - 1 is cut to it without
// failing.
bool DirectionRecords::prepare(int count, int size, bool curves) noexcept {
    if (count_ == 0) curves_ = curves;
    if (curves != curves_ || size < 0) return false;
    if (count > kDirectionGroup - 1) count = kDirectionGroup - 1;
    const auto slots = static_cast<std::size_t>(size);
    while (count_ < count) {
        DirectionRecord r;
        bool ok;
        if (curves) {
            r.extrema = c_init_extr(size);
            r.envelopes = c_init_local_mean(size);
            ok = r.extrema.min_index != nullptr && r.envelopes.upper_re != nullptr;
        } else {
            r.extrema = init_extr(size);
            r.envelopes = init_local_mean(size);
            r.max_index = allocate_zeroed<int>(slots);
            r.min_index = allocate_zeroed<int>(slots);
            // One pointer per allocator is enough, since each takes all its arrays or returns them
            // all null.
            ok = r.extrema.min_value != nullptr && r.envelopes.upper != nullptr && r.max_index != nullptr &&
                 r.min_index != nullptr;
        }
        if (!ok) {
            // r is not counted yet, so the destructor would miss it; records stored earlier stay.
            free_record(r, curves);
            return false;
        }
        records_[count_++] = r;
    }
    return true;
}

}  // namespace emd::detail
