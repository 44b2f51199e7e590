// Allocators and freers of the extrema record and the envelope workspace.
//
// Each allocator takes every array of its family or none: when one array
// cannot be had, those already taken are released and the record comes back
// with all its pointers null (and counts 0), which its freer accepts. Arrays
// start cleared, so no code ever reads a value that no step wrote.
#include <cstdlib>

#include "core/alloc.h"
#include "core/export.h"
#include "emd_core.h"

namespace {

using emd::detail::release;

// A cleared array of size elements; a negative size yields an empty record.
template <class T>
bool take(T *&slot, int size) noexcept {
    slot = emd::detail::allocate_zeroed<T>(static_cast<std::size_t>(size));
    return slot != nullptr;
}

}  // namespace

extern "C" {

EMD_API extr_record init_extr(int size) noexcept {
    extr_record r{};
    if (size < 0) return r;
    if (take(r.min_time, size) && take(r.max_time, size) && take(r.min_value, size) &&
        take(r.max_value, size))
        return r;
    free_extr(r);
    return extr_record{};
}

EMD_API void free_extr(extr_record record) noexcept {
    release(record.max_time);
    release(record.min_time);
    release(record.max_value);
    release(record.min_value);
}

EMD_API extr_record c_init_extr(int size) noexcept {
    extr_record r{};
    if (size < 0) return r;
    if (take(r.min_index, size) && take(r.max_index, size) && take(r.min_time, size) &&
        take(r.max_time, size) && take(r.min_re, size) && take(r.max_re, size) &&
        take(r.min_im, size) && take(r.max_im, size))
        return r;
    c_free_extr(r);
    return extr_record{};
}

EMD_API void c_free_extr(extr_record record) noexcept {
    release(record.min_index);
    release(record.max_index);
    release(record.min_time);
    release(record.max_time);
    release(record.min_re);
    release(record.max_re);
    release(record.min_im);
    release(record.max_im);
}

EMD_API local_mean_record init_local_mean(int size) noexcept {
    local_mean_record r{};
    if (size < 0) return r;
    if (take(r.lower, size) && take(r.upper, size) && take(r.spline_d2, size) &&
        take(r.spline_sweep, size))
        return r;
    free_local_mean(r);
    return local_mean_record{};
}

EMD_API local_mean_record c2_init_local_mean(int size) noexcept EMD_SECOND_NAME_OF(init_local_mean);

EMD_API void free_local_mean(local_mean_record record) noexcept {
    release(record.lower);
    release(record.upper);
    release(record.spline_d2);
    release(record.spline_sweep);
}

EMD_API void c2_free_local_mean(local_mean_record record) noexcept EMD_SECOND_NAME_OF(free_local_mean);

EMD_API local_mean_record c_init_local_mean(int size) noexcept {
    local_mean_record r{};
    if (size < 0) return r;
    if (take(r.lower_re, size) && take(r.lower_im, size) && take(r.upper_re, size) &&
        take(r.upper_im, size) && take(r.spline_d2, size) && take(r.spline_sweep, size))
        return r;
    c_free_local_mean(r);
    return local_mean_record{};
}

EMD_API void c_free_local_mean(local_mean_record record) noexcept {
    release(record.lower_re);
    release(record.lower_im);
    release(record.upper_re);
    release(record.upper_im);
    release(record.spline_d2);
    release(record.spline_sweep);
}

}  // extern "C"
