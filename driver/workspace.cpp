/*
 * Sizes the buffers of one decomposition for n samples and one kind of mean, and keeps them until
 * destruction. The first prepare call fixes size and kind and passes on to the real or complex
 * allocator; each takes only what is still null, so a repeated call is cheap and a failed one can
 * be retried. prepare_directions depends on the size and kind set there, so it comes after. The
 * helpers at the end walk the same arrays with the same lengths to lend their pages, so a length
 * changed in an allocator must be changed there too.
 */
#include "driver/workspace.h"

#include <initializer_list>

namespace emd::detail {

// The kind picks the release functions matching the init calls. The projections share the real
// branch, where spare is still zeroed, as is every record after a failed or absent prepare; the
// release functions must accept that.
Workspace::~Workspace() {
    if (kind_ == MeanKind::complex_curves) {
        c_free_local_mean(envelopes);
        c_free_extr(extrema);
    } else {
        free_local_mean(envelopes);
        free_extr(extrema);
        free_extr(spare);
    }
}

// A negative n_ marks a workspace not yet sized. Size and kind stay fixed even if the allocation
// then fails: after prepare(100, ...), a call with 200 returns false and touches nothing.
bool Workspace::prepare(int n, MeanKind kind, Ending ending) noexcept {
    if (n_ < 0) {
        n_ = n;
        kind_ = kind;
    }
    if (n != n_ || kind != kind_) return false;
    return is_complex(kind) ? prepare_complex() : prepare_real(ending);
}

// Tries every array even after one fails and reports the combined result, so the borrowed pointers
// in samples and pass may be null unless it returns true. One field of each record stands for the
// whole record in the null tests.
bool Workspace::prepare_real(Ending ending) noexcept {
    const int size = n_ + 4;
    const auto samples_count = static_cast<std::size_t>(n_);
    if (extrema.min_time == nullptr) extrema = init_extr(size);
    if (!z) z = HeapArray<double>(samples_count);
    if (envelopes.lower == nullptr) envelopes = init_local_mean(size);
    if (!max_at) max_at = HeapArray<int>(samples_count);
    if (!min_at) min_at = HeapArray<int>(samples_count);
    samples.max_at = max_at.get();
    samples.min_at = min_at.get();
    if (!block_max_at) block_max_at = HeapArray<int>(samples_count);
    if (!block_min_at) block_min_at = HeapArray<int>(samples_count);
    if (!block_counts) block_counts = HeapArray<int>(4 * static_cast<std::size_t>(pass_blocks(n_)));
    if (!block_states) block_states = HeapArray<int>(pass_scratch_states(n_));
    if (!block_crossings) block_crossings = HeapArray<int>(static_cast<std::size_t>(pass_blocks(n_)));
    pass.max_at = block_max_at.get();
    pass.min_at = block_min_at.get();
    pass.counts = block_counts.get();
    pass.states = block_states.get();
    pass.crossings = block_crossings.get();
    bool ok = extrema.min_time != nullptr && z && envelopes.lower != nullptr && max_at && min_at && block_max_at &&
              block_min_at && block_counts && block_states && block_crossings;
    // Each ending adds its own arrays without dropping the other's, so one workspace can serve
    // both in turn.
    if (ending == Ending::stopping_test) {
        if (!m) m = HeapArray<double>(samples_count);
        if (!a) a = HeapArray<double>(samples_count);
        ok = ok && m && a;
    } else {
        if (spare.min_time == nullptr) spare = init_extr(size);
        if (!spare_max_at) spare_max_at = HeapArray<int>(samples_count);
        if (!spare_min_at) spare_min_at = HeapArray<int>(samples_count);
        spare_samples.max_at = spare_max_at.get();
        spare_samples.min_at = spare_min_at.get();
        ok = ok && spare.min_time != nullptr && spare_max_at && spare_min_at;
    }
    return ok;
}

// Stops at the first failure. The field tested differs by kind because the init functions fill
// different parts of the same record types.
bool Workspace::prepare_complex() noexcept {
    const int size = n_ + 4;
    const auto samples_count = static_cast<std::size_t>(n_);
    if (!candidate) candidate = HeapArray<emd_complex>(samples_count);
    if (!mean) mean = HeapArray<emd_complex>(samples_count);
    if (!amplitude) amplitude = HeapArray<double>(samples_count);
    if (!candidate || !mean || !amplitude) return false;
    if (kind_ == MeanKind::complex_curves) {
        if (extrema.min_index == nullptr) extrema = c_init_extr(size);
        if (extrema.min_index == nullptr) return false;
        if (envelopes.upper_re == nullptr) envelopes = c_init_local_mean(size);
        return envelopes.upper_re != nullptr;
    }
    if (extrema.min_value == nullptr) extrema = init_extr(size);
    if (extrema.min_value == nullptr) return false;
    if (envelopes.upper == nullptr) envelopes = c2_init_local_mean(size);
    if (!max_at) max_at = HeapArray<int>(static_cast<std::size_t>(size));
    if (!min_at) min_at = HeapArray<int>(static_cast<std::size_t>(size));
    return envelopes.upper != nullptr && max_at && min_at;
}

// The first direction uses the workspace's own records, so 8 phases need 7 more. Before prepare,
// n_ is -1 and the record size would come out as 3.
bool Workspace::prepare_directions(int nbphases) noexcept {
    return directions.prepare(nbphases - 1, n_ + 4, kind_ == MeanKind::complex_curves);
}

}  // namespace emd::detail

namespace emd::detail {
namespace {

// Turns an element count into bytes and skips null, so callers can pass arrays that this kind or
// ending never took.
template <class T>
void lend(T *array, std::size_t count) noexcept {
    if (array != nullptr) lend_pages(array, count * sizeof(T));
}

void lend(const extr_record &r, std::size_t size) noexcept {
    lend(r.min_index, size);
    lend(r.max_index, size);
    for (double *array : {r.min_time, r.min_re, r.min_im, r.min_value, r.max_time, r.max_re, r.max_im, r.max_value})
        lend(array, size);
}

void lend(const local_mean_record &r, std::size_t size) noexcept {
    for (double *array : {r.lower_re, r.lower_im, r.upper_re, r.upper_im, r.lower, r.upper, r.spline_d2,
                          r.spline_sweep})
        lend(array, size);
}

}  // namespace

void Workspace::lend_pages() noexcept {
    // Without this return, -1 would convert to a huge unsigned length.
    if (n_ < 0) return;
    const auto n = static_cast<std::size_t>(n_);
    const std::size_t size = n + 4;
    lend(extrema, size);
    lend(spare, size);
    lend(envelopes, size);
    for (const HeapArray<double> *array : {&z, &m, &a, &amplitude, &instants, &scaled_instants}) lend(array->get(), n);
    // A complex residue is stored as doubles, so 1000 samples take 2000 of them; candidate and
    // mean count whole pairs and stay at n.
    lend(residue.get(), is_complex(kind_) ? 2 * n : n);
    lend(candidate.get(), n);
    lend(mean.get(), n);
    // The projections' mean keeps n + 4 indices in max_at and min_at.
    for (const HeapArray<int> *array : {&max_at, &min_at}) lend(array->get(), is_complex(kind_) ? size : n);
    for (const HeapArray<int> *array : {&spare_max_at, &spare_min_at, &block_max_at, &block_min_at})
        lend(array->get(), n);
    for (int k = 0; k < directions.count(); ++k) {
        DirectionRecord &r = directions[k];
        lend(r.extrema, size);
        lend(r.envelopes, size);
        lend(r.max_index, size);
        lend(r.min_index, size);
    }
}

}  // namespace emd::detail
