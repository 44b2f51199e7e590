// The pass that ends a fixed-iteration complex mean: the last group of
// directions summed a chunk of samples at a time, and the chunk's whole mean
// taken from the candidate while it sits in cache (see PendingGroup).
#ifndef EMD_CORE_COMPLEX_PENDING_SUBTRACTION_H
#define EMD_CORE_COMPLEX_PENDING_SUBTRACTION_H

#include <algorithm>
#include <cstddef>

#include "core/complex/complex_core.h"
#include "core/lanes.h"
#include "core/real/sifting.h"
#include "emd_core.h"
#include "parallel/pool.h"

namespace emd::detail {

// Samples summed and subtracted at a time: the chunk's sums stay on the
// stack, beside the walk's own buffers.
constexpr int kSubtractChunk = 2048;

// add(direction, g, from, to, sums, before) adds direction g of the group
// to the (re, im) sums of samples from .. to - 1, reading the sums so far
// from `before`: for the first direction the sums the groups before left in
// mean, then the chunk's own. No directions at all leave zeros.
template <class AddDirection>
void subtract_pending(emd_complex *z, const emd_complex *mean, int n, const PendingGroup &p, int threads,
                      AddDirection add) noexcept {
    auto body = [&](std::size_t b, int) {
        const int begin = static_cast<int>(b) * kPassBlock;
        const int end = n - begin < kPassBlock ? n : begin + kPassBlock;
        alignas(16) double sums[2 * kSubtractChunk];
        for (int from = begin; from < end; from += kSubtractChunk) {
            const int to = end - from < kSubtractChunk ? end : from + kSubtractChunk;
            const double *const before = reinterpret_cast<const double *>(mean + from);
            if (p.count == 0) std::fill(sums, sums + 2 * (to - from), 0.0);
            for (int g = 0; g < p.count; ++g) add(p.directions[g], g, from, to, sums, g == 0 ? before : sums);
            double *const zd = reinterpret_cast<double *>(z + from);
            for (int j = 0; j < 2 * (to - from); j += 2)
                store_lanes(zd + j, load_lanes(zd + j) - load_lanes(sums + j));
        }
    };
    parallel_for(static_cast<std::size_t>(pass_blocks(n)), pass_blocks(n) < 3 ? 1 : threads, body);
}

}  // namespace emd::detail

#endif  // EMD_CORE_COMPLEX_PENDING_SUBTRACTION_H
