/*
 * Averages the envelopes of a complex signal over nbphases directions, a group of directions at a
 * time. One loop solves the splines of a group, a task per direction; a serial check then stops at
 * a failed direction; a second loop over blocks of samples adds the group into the sums. The next
 * group reuses the same records, so a group must be summed before another is solved.
 */
#include "parallel/shaped_complex_means.h"

#include <cstddef>

#include "core/complex/complex_core.h"
#include "core/complex/shaped_kernels.h"
#include "core/real/sifting.h"

namespace emd::detail {

int shaped_complex_mean(bool curves, SplineKind kind, const double *t, const emd_complex *z, emd_complex *mean,
                        double *amp, int n, int nbphases, extr_record *ex, local_mean_record *lm,
                        const Context &context, DirectionRecords *more) noexcept {
    const int size = group_size(more);
    const std::size_t blocks = static_cast<std::size_t>(pass_blocks(n));
    const int threads = context.threads_for(blocks);
    // D = 2 nbphases for the curves, nbphases for the projections, as the
    // natural means divide.
    const Divisor divisor(curves ? 2.0 * static_cast<double>(nbphases) : static_cast<double>(nbphases));
    ShapedDirection group[kDirectionGroup];
    for (int k0 = 0; k0 < nbphases; k0 += size) {
        // The last group may be short: 10 directions in groups of 4 give 4, 4 and 2.
        const int count = nbphases - k0 < size ? nbphases - k0 : size;
        for (int g = 0; g < count; ++g) {
            // Slot 0 uses the caller's records, so `more` is dereferenced only for groups larger
            // than one.
            group[g].ex = g == 0 ? ex : &(*more)[g - 1].extrema;
            group[g].lm = g == 0 ? lm : &(*more)[g - 1].envelopes;
        }
        auto solve = [&](std::size_t g, int) {
            const int k = k0 + static_cast<int>(g);
            if (curves)
                solve_shaped_curves(kind, t, z, n, k, nbphases, group[g]);
            else
                solve_shaped_projection(kind, t, z, n, k, nbphases, group[g]);
        };
        parallel_for(static_cast<std::size_t>(count), threads, solve);
        // Counted up to the first direction without extrema enough, as one
        // direction at a time would.
        for (int g = 0; g < count; ++g) {
            if (!group[g].ok) return 1;
            if (group[g].ex->min_count > kManyExtrema) ++context.diagnostics->too_many_extrema;
        }
        context.for_blocks(blocks, [&](std::size_t b, int) {
            const int begin = static_cast<int>(b) * kPassBlock;
            // Comparing n - begin first means begin + kPassBlock is formed only when it cannot
            // pass n, hence never overflows.
            const int end = n - begin < kPassBlock ? n : begin + kPassBlock;
            for (int g = 0; g < count; ++g) {
                // The last field is true for direction 0 alone, not for each group's first: k0 =
                // 4, g = 0 gives false.
                const ShapedSums sums{mean, amp, divisor, k0 + g == 0};
                if (curves)
                    add_shaped_curves(t, n, group[g], sums, begin, end);
                else
                    add_shaped_projection(t, n, group[g], sums, begin, end);
            }
        });
    }
    return 0;
}

}  // namespace emd::detail
