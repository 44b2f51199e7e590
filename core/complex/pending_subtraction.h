// The pass that ends a fixed-iteration complex mean, over one block of
// samples: the last group of directions summed a chunk of samples at a
// time, and the chunk's whole mean taken from the candidate while it sits in
// cache (see PendingGroup).
#ifndef EMD_CORE_COMPLEX_PENDING_SUBTRACTION_H
#define EMD_CORE_COMPLEX_PENDING_SUBTRACTION_H

#include <algorithm>

#include "core/complex/complex_core.h"
#include "core/complex/envelope_walk.h"
#include "core/lanes.h"
#include "emd_core.h"

namespace emd::detail {

// Samples summed and subtracted at a time: the chunk's sums stay on the
// stack, beside the walk's own buffers.
constexpr int kSubtractChunk = 2048;

// z -= the whole mean over samples begin .. end - 1: the sums the groups
// before left in `mean`, plus those of the pending group's directions in
// direction order (Kind::add, see mean_kernels.h). No directions at all
// leave zeros.
template <class Kind>
void subtract_pending_block(const double *t, emd_complex *z, const emd_complex *mean, int n, const PendingGroup &p,
                            Divisor D, int begin, int end) noexcept {
    alignas(16) double sums[2 * kSubtractChunk];
    for (int from = begin; from < end; from += kSubtractChunk) {
        const int to = end - from < kSubtractChunk ? end : from + kSubtractChunk;
        const double *const before = reinterpret_cast<const double *>(mean + from);
        if (p.count == 0) std::fill(sums, sums + 2 * (to - from), 0.0);
        for (int g = 0; g < p.count; ++g)
            Kind::add(t, n, p.directions[g], p.first_k + g == 0, D, from, to, sums, g == 0 ? before : sums);
        double *const zd = reinterpret_cast<double *>(z + from);
        for (int j = 0; j < 2 * (to - from); j += 2) store_lanes(zd + j, load_lanes(zd + j) - load_lanes(sums + j));
    }
}

}  // namespace emd::detail

#endif  // EMD_CORE_COMPLEX_PENDING_SUBTRACTION_H
