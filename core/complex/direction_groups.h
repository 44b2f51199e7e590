// The walk of a complex mean over its directions, a group at a time, shared
// by both kinds of mean: each group's directions run side by side on the
// pool, and the group ends at its first direction without extrema enough,
// as one direction at a time would have ended.
#ifndef EMD_CORE_COMPLEX_DIRECTION_GROUPS_H
#define EMD_CORE_COMPLEX_DIRECTION_GROUPS_H

#include <cstddef>

#include "core/complex/complex_core.h"
#include "core/diagnostics.h"
#include "core/real/sifting.h"
#include "parallel/pool.h"

namespace emd::detail {

// Directions 0 .. nbphases - 1 in groups of group_size(more), in `group`:
// take(count) readies the records of a group's count directions, then
// work(group[g], k0 + g) runs for each of them on up to `threads` threads
// (one for a signal of fewer than three blocks). Then
//   on_short(done, k0) when only its first done directions had extrema
//   enough: the walk ends and returns 1;
//   on_group(count, k0, is_last) otherwise, and the walk goes on.
// Returns 0 when every direction had extrema enough.
template <class Take, class Work, class Short, class Group>
int walk_direction_groups(int n, int nbphases, int threads, const DirectionRecords *more, SolvedDirection *group,
                          Diagnostics &diagnostics, Take &&take, Work &&work, Short &&on_short,
                          Group &&on_group) noexcept {
    const int size = group_size(more);
    for (int k0 = 0; k0 < nbphases; k0 += size) {
        const int count = nbphases - k0 < size ? nbphases - k0 : size;
        take(count);
        auto run = [&](std::size_t g, int) { work(group[g], k0 + static_cast<int>(g)); };
        parallel_for(static_cast<std::size_t>(count), pass_blocks(n) < 3 ? 1 : threads, run);
        const int done = usable_directions(group, count, diagnostics);
        if (done < count) {
            on_short(done, k0);
            return 1;
        }
        on_group(count, k0, k0 + count == nbphases);
    }
    return 0;
}

// A mean and amplitude of nothing.
inline void clear_sums(emd_complex *mean, double *amp, int n) noexcept {
    for (int j = 0; j < n; ++j) {
        mean[j] = emd_complex{0.0, 0.0};
        amp[j] = 0.0;
    }
}

// The solving walk of a mean: the directions solved group by group
// (take(count) readies a group's records, solve(direction, k) solves one),
// every group but the last summed into the sums (sum(count, k0), with the
// amplitude when kAmplitude) and the last left in `last`, its sums owed.
// When a direction has too few extrema the directions before it are the
// whole mean (as one at a time would have left it; only the
// mean-and-amplitude form is read then) and the result is 1, else 0.
template <bool kAmplitude, class Take, class Solve, class Sum>
int solve_direction_groups(int n, int nbphases, int threads, const DirectionRecords *more, emd_complex *mean,
                           double *amp, Diagnostics &diagnostics, PendingGroup &last, Take &&take, Solve &&solve,
                           Sum &&sum) noexcept {
    last.first_k = 0;
    last.count = 0;
    if constexpr (kAmplitude)
        if (nbphases < 1) clear_sums(mean, amp, n);
    return walk_direction_groups(
        n, nbphases, threads, more, last.directions, diagnostics, take, solve,
        [&](int done, int k0) {
            if constexpr (kAmplitude) {
                if (done > 0) sum(done, k0);
                if (k0 + done == 0) clear_sums(mean, amp, n);
            }
        },
        [&](int count, int k0, bool is_last) {
            if (is_last) {
                last.first_k = k0;
                last.count = count;
            } else {
                sum(count, k0);
            }
        });
}

}  // namespace emd::detail

#endif  // EMD_CORE_COMPLEX_DIRECTION_GROUPS_H
