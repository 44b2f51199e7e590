// The real sifting passes over a whole signal (see real_passes.h).
#include "parallel/real_passes.h"

#include <cstddef>

#include "core/real/block_passes.h"
#include "parallel/pipeline.h"
#include "parallel/solve_ahead.h"

namespace emd::detail {

namespace {

// work(block, inner) on every block, which also lists the extrema of its
// inner samples into `inner`; then the lists joined in block order with the
// extrema of the block edges, into the record and `at`. lead.tasks() tasks
// of lead.run(task) are handed out before the blocks, which then go from
// the last one down (see lead_then_blocks).
template <class Work, class Lead = NoLead>
void blocks_then_extrema(const double *t, const double *z, int n, extr_record &record, ExtremaSamples &at,
                         PassScratch &scratch, const Context &context, Work &&work, InnerValues values = {},
                         Lead &&lead = Lead{}, long long *crossings = nullptr) noexcept {
    const auto blocks = static_cast<std::size_t>(pass_blocks(n));
    const int threads = context.threads_for(blocks);
    ListJoin lists(t, z, n, record, at, scratch, values, crossings);
    if (threads == 1 && lead.tasks() == 0) {
        // On one thread the whole signal is one block, whose lists are the
        // record's own: nothing to join.
        InnerExtrema whole = lists.whole();
        work(Block{0, n}, whole);
        lists.finish_whole(whole);
        return;
    }
    lead_then_blocks(blocks, threads, lead, [&](std::size_t b) {
        InnerExtrema inner = lists.block(b);
        work(block_of(b, n), inner);
        lists.kept(b, inner);
    });
    lists.place(blocks);
    auto join = [&](std::size_t b, int) { lists.join(b); };
    parallel_for(blocks, threads, join);
    lists.finish();
}

}  // namespace

void copy_and_find_extrema(const double *t, const double *x, double *z, int n, extr_record &record,
                           ExtremaSamples &at, PassScratch &scratch, const Context &context,
                           long long *crossings) noexcept {
    blocks_then_extrema(
        t, z, n, record, at, scratch, context, [=](Block k, InnerExtrema &inner) { copy_block(x, z, k, inner); },
        {}, NoLead{}, crossings);
}

void find_extrema(const double *t, const double *z, int n, extr_record &record, ExtremaSamples &at,
                  PassScratch &scratch, const Context &context, long long *crossings) noexcept {
    blocks_then_extrema(
        t, z, n, record, at, scratch, context, [=](Block k, InnerExtrema &inner) { scan_block(z, k, inner); }, {},
        NoLead{}, crossings);
}

void subtract_and_find_extrema(const double *t, double *z, const double *m, int n, extr_record &record,
                               ExtremaSamples &at, PassScratch &scratch, const Context &context,
                               long long *crossings) noexcept {
    blocks_then_extrema(
        t, z, n, record, at, scratch, context,
        [=](Block k, InnerExtrema &inner) { subtract_block(z, m, k, inner); }, {}, NoLead{}, crossings);
}

void subtract_envelopes_and_find_extrema(const double *t, double *z, const double *upper, const double *lower,
                                         int n, extr_record &record, ExtremaSamples &at, PassScratch &scratch,
                                         const Context &context) noexcept {
    blocks_then_extrema(t, z, n, record, at, scratch, context, [=](Block k, InnerExtrema &inner) {
        subtract_envelopes_block(z, upper, lower, k, inner);
    });
}

long long envelopes_mean_amplitude(const double *t, int n, const extr_record &knots, const ExtremaSamples &at,
                                   local_mean_record &workspace, double *mean, double *amplitude, double threshold,
                                   PassScratch &scratch, const Context &context, SplineEnds ends) noexcept {
    if (too_few_knots(knots)) return mean_amplitude_unsolved(t, n, knots, workspace, mean, amplitude, threshold, ends);
    const auto blocks = static_cast<std::size_t>(pass_blocks(n));
    const int threads = context.threads_for(blocks);
    int *const counts = scratch.counts;
    // With threads and knots enough the solve runs ahead of the pass, in
    // the same loop (see SolveAhead); this pass writes no scratch of it.
    const bool ahead_of_pass = solve_on_threads(knots, threads);
    if (!ahead_of_pass) solve_both(knots, workspace, ends);
    SolveAhead ahead(knots, workspace, scratch.states, ahead_of_pass, ends);
    const KnotGate *const gate = ahead_of_pass ? &ahead : nullptr;
    lead_then_blocks(blocks, threads, ahead, [&](std::size_t b) {
        counts[4 * b] = static_cast<int>(mean_amplitude_block(t, scratch.index_instants, n, knots, at, workspace,
                                                              mean, amplitude, threshold, block_of(b, n), gate));
    });
    long long outside = 0;
    for (std::size_t b = 0; b < blocks; ++b) outside += counts[4 * b];
    return outside;
}

void envelopes_subtract_mean(const double *t, int n, const extr_record &knots, const ExtremaSamples &at,
                             local_mean_record &workspace, double *z, extr_record &next, ExtremaSamples &next_at,
                             PassScratch &scratch, const Context &context, SplineEnds ends) noexcept {
    if (too_few_knots(knots)) {
        subtract_mean_unsolved(t, n, knots, workspace, z, ends);
        find_extrema(t, z, n, next, next_at, scratch, context);
        return;
    }
    const int threads = context.threads_for(static_cast<std::size_t>(pass_blocks(n)));
    // The solve's scratch keeps the values of the blocks' extrema once the
    // solve no longer reads it.
    const InnerValues values{workspace.spline_sweep, workspace.upper};
    const bool ahead_of_pass = solve_on_threads(knots, threads);
    if (!ahead_of_pass) solve_both(knots, workspace, ends);
    // With threads and knots enough the solve runs ahead of the pass, in
    // the same loop (see SolveAhead).
    SolveAhead ahead(knots, workspace, scratch.states, ahead_of_pass, ends);
    const KnotGate *const gate = ahead_of_pass ? &ahead : nullptr;
    blocks_then_extrema(
        t, z, n, next, next_at, scratch, context,
        [&](Block k, InnerExtrema &inner) {
            subtract_mean_block(t, scratch.index_instants, n, knots, at, workspace, z, k, inner, gate);
        },
        values, ahead);
}

}  // namespace emd::detail
