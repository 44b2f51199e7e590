// The drivers' complex means over a whole signal (see complex_means.h).
#include "parallel/complex_means.h"

#include <cstddef>

#include "core/complex/mean_kernels.h"
#include "core/complex/pending_subtraction.h"
#include "core/real/sifting.h"

namespace emd::detail {
namespace {

std::size_t blocks_of(int n) noexcept { return static_cast<std::size_t>(pass_blocks(n)); }

// Directions 0 .. nbphases - 1 in groups of group_size(records.more), in
// `group`: the records of a group's directions taken, then
// work(group + g, k0 + g, 1) for each of them side by side, or on one
// thread (a signal of fewer than four blocks, see threads_for_blocks)
// work(group, k0, count), the whole group in one pass over the samples.
// Then
//   on_short(done, k0) when only its first done directions had extrema
//   enough: the walk ends and returns 1;
//   on_group(count, k0, is_last) otherwise, and the walk goes on.
// Returns 0 when every direction had extrema enough.
template <class Kind, class Work, class Short, class Group>
int walk_direction_groups(int n, int nbphases, const MeanRecords &records, SolvedDirection *group,
                          const Context &context, Work &&work, Short &&on_short, Group &&on_group) noexcept {
    const int size = group_size(records.more);
    const int threads = context.threads_for(blocks_of(n));
    for (int k0 = 0; k0 < nbphases; k0 += size) {
        const int count = nbphases - k0 < size ? nbphases - k0 : size;
        Kind::take(group, count, records);
        if (threads <= 1) {
            work(group, k0, count);
        } else {
            auto run = [&](std::size_t g, int) { work(group + g, k0 + static_cast<int>(g), 1); };
            parallel_for(static_cast<std::size_t>(count), threads, run);
        }
        const int done = usable_directions(group, count, *context.diagnostics);
        if (done < count) {
            on_short(done, k0);
            return 1;
        }
        on_group(count, k0, k0 + count == nbphases);
    }
    return 0;
}

// A mean and amplitude of nothing.
void clear_sums(emd_complex *mean, double *amp, int n) noexcept {
    for (int j = 0; j < n; ++j) {
        mean[j] = emd_complex{0.0, 0.0};
        amp[j] = 0.0;
    }
}

// The sums of `count` solved directions, the first of them direction
// first_k of the mean, blocks of samples side by side.
template <class Kind>
void accumulate(bool amplitude, const double *t, int n, const SolvedDirection *group, int count, int first_k,
                emd_complex *mean, double *amp, Divisor D, const Context &context) noexcept {
    context.for_blocks(blocks_of(n), [&](std::size_t b, int) {
        const int begin = static_cast<int>(b) * kPassBlock;
        const int end = n - begin < kPassBlock ? n : begin + kPassBlock;
        Kind::accumulate(amplitude, t, n, group, count, first_k, mean, amp, D, begin, end);
    });
}

// Solves the directions group by group and sums every group but the last
// into mean (and amp, with kAmplitude), which stays solved in `last`.
// When a direction has too few extrema the directions before it are the
// whole mean (as one at a time would have left it; only the
// mean-and-amplitude form is read then, cleared sums when there are none)
// and the result is 1, else 0.
template <class Kind, bool kAmplitude>
int solve_groups(const double *t, const emd_complex *z, emd_complex *mean, double *amp, int n, int nbphases,
                 const MeanRecords &records, const Context &context, PendingGroup &last) noexcept {
    const Divisor D(Kind::divisor(nbphases));
    last.first_k = 0;
    last.count = 0;
    if constexpr (kAmplitude)
        if (nbphases < 1) clear_sums(mean, amp, n);
    auto sum = [&](int count, int k0) {
        accumulate<Kind>(kAmplitude, t, n, last.directions, count, k0, mean, amp, D, context);
    };
    return walk_direction_groups<Kind>(
        n, nbphases, records, last.directions, context,
        [&](SolvedDirection *directions, int k, int count) { Kind::solve(t, z, n, k, nbphases, directions, count); },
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

template <class Kind>
int mean_and_amplitude(const double *t, const emd_complex *z, emd_complex *mean, double *amp, int n, int nbphases,
                       const MeanRecords &records, const Context &context) noexcept {
    PendingGroup last;
    if (solve_groups<Kind, true>(t, z, mean, amp, n, nbphases, records, context, last) != 0) return 1;
    if (last.count > 0)
        accumulate<Kind>(true, t, n, last.directions, last.count, last.first_k, mean, amp,
                         Divisor(Kind::divisor(nbphases)), context);
    return 0;
}

template <class Kind>
void subtract_pending(const double *t, emd_complex *z, const emd_complex *mean, int n, int nbphases,
                      const PendingGroup &pending, const Context &context) noexcept {
    const Divisor D(Kind::divisor(nbphases));
    context.for_blocks(blocks_of(n), [&](std::size_t b, int) {
        const int begin = static_cast<int>(b) * kPassBlock;
        const int end = n - begin < kPassBlock ? n : begin + kPassBlock;
        subtract_pending_block<Kind>(t, z, mean, n, pending, D, begin, end);
    });
}

template <class Kind>
int extrema_enough(const double *t, const emd_complex *z, int n, int nbphases, const MeanRecords &records,
                   const Context &context) noexcept {
    SolvedDirection group[kDirectionGroup];
    return walk_direction_groups<Kind>(
        n, nbphases, records, group, context,
        [&](SolvedDirection *directions, int k, int count) { Kind::extend(t, z, n, k, nbphases, directions, count); },
        [](int, int) {},
        [](int, int, bool) {});
}

}  // namespace

int curves_mean_and_amplitude(const double *t, const emd_complex *z, emd_complex *mean, double *amp, int n,
                              int nbphases, extr_record *ex, local_mean_record *lm, const Context &context,
                              DirectionRecords *more) noexcept {
    return mean_and_amplitude<CurveMean>(t, z, mean, amp, n, nbphases, MeanRecords{ex, lm, {}, more}, context);
}

int projections_mean_and_amplitude(const double *t, const emd_complex *z, emd_complex *mean, double *amp, int n,
                                   int nbphases, extr_record *ex, local_mean_record *lm, ExtremaIndices indices,
                                   const Context &context, DirectionRecords *more) noexcept {
    return mean_and_amplitude<ProjectionMean>(t, z, mean, amp, n, nbphases, MeanRecords{ex, lm, indices, more},
                                              context);
}

int curves_mean_ahead(const double *t, const emd_complex *z, emd_complex *mean, int n, int nbphases,
                      extr_record *ex, local_mean_record *lm, const Context &context, DirectionRecords *more,
                      PendingGroup &pending) noexcept {
    return solve_groups<CurveMean, false>(t, z, mean, nullptr, n, nbphases, MeanRecords{ex, lm, {}, more}, context,
                                          pending);
}

int projections_mean_ahead(const double *t, const emd_complex *z, emd_complex *mean, int n, int nbphases,
                           extr_record *ex, local_mean_record *lm, ExtremaIndices indices, const Context &context,
                           DirectionRecords *more, PendingGroup &pending) noexcept {
    return solve_groups<ProjectionMean, false>(t, z, mean, nullptr, n, nbphases,
                                               MeanRecords{ex, lm, indices, more}, context, pending);
}

void subtract_pending_curves(const double *t, emd_complex *z, const emd_complex *mean, int n, int nbphases,
                             const PendingGroup &pending, const Context &context) noexcept {
    subtract_pending<CurveMean>(t, z, mean, n, nbphases, pending, context);
}

void subtract_pending_projections(const double *t, emd_complex *z, const emd_complex *mean, int n, int nbphases,
                                  const PendingGroup &pending, const Context &context) noexcept {
    subtract_pending<ProjectionMean>(t, z, mean, n, nbphases, pending, context);
}

int curves_extrema_enough(const double *t, const emd_complex *z, int n, int nbphases, extr_record *ex,
                          const Context &context, DirectionRecords *more) noexcept {
    return extrema_enough<CurveMean>(t, z, n, nbphases, MeanRecords{ex, nullptr, {}, more}, context);
}

int projections_extrema_enough(const double *t, const emd_complex *z, int n, int nbphases, extr_record *ex,
                               local_mean_record *lm, ExtremaIndices indices, const Context &context,
                               DirectionRecords *more) noexcept {
    return extrema_enough<ProjectionMean>(t, z, n, nbphases, MeanRecords{ex, lm, indices, more}, context);
}

}  // namespace emd::detail
