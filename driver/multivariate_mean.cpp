#include "driver/multivariate_mean.h"

#include "driver/sift.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "core/multivariate/directions.h"
#include "parallel/array_passes.h"
#include "parallel/pool.h"

namespace emd::detail {
namespace {

int blocks_of(int n, int per_block) noexcept { return (n - 1) / per_block + 1; }

}  // namespace

int mean_block_samples(int N) noexcept {
    const int samples = 16384 / N;
    return samples < 64 ? 64 : samples;
}

bool MultivariateArrays::prepare(int n, int N, int directions, bool with_amplitude) noexcept {
    if (n_ != n || N_ != N || directions_ != directions) {
        *this = MultivariateArrays{};
        n_ = n;
        N_ = N;
        directions_ = directions;
        // A guess for the first pass: a direction whose shares overflow is
        // found again.
        found_hint = full_segment_slots(n) / 4;
    }
    const std::size_t samples = static_cast<std::size_t>(n) * static_cast<std::size_t>(N);
    if (!z && !(z = HeapArray<double>(samples))) return false;
    if (!mean && !(mean = HeapArray<double>(samples))) return false;
    if (!unit) {
        if (!(unit = HeapArray<double>(static_cast<std::size_t>(directions) * static_cast<std::size_t>(N))))
            return false;
        hammersley_directions(N, directions, unit.get());
    }
    // The lists' slots: about 1.25 doubles per sample and channel, and
    // always those of two directions at their densest.
    const std::size_t densest = list_slots(n, full_segment_slots(n));
    if (!knot_x) {
        knot_entries = samples / 2 > 4 * densest ? samples / 2 : 4 * densest;
        if (!(knot_x = HeapArray<double>(knot_entries))) return false;
    }
    if (!knot_v && !(knot_v = HeapArray<double>(knot_entries))) return false;
    if (!knot_at && !(knot_at = HeapArray<int>(knot_entries))) return false;
    if (!knots) {
        const std::size_t counts = 2 * static_cast<std::size_t>(knot_segments(n));
        if (!(found = HeapArray<int>(counts * static_cast<std::size_t>(directions)))) return false;
        if (!(knots = HeapArray<DirectionKnots>(static_cast<std::size_t>(directions)))) return false;
        for (int d = 0; d < directions; ++d) {
            knots[d] = DirectionKnots{};
            knots[d].found = found.get() + counts * static_cast<std::size_t>(d);
        }
    }
    // The splines of the directions solved at once: two doubles per sample
    // and channel, and always room for a direction at its densest.
    if (!curvature) {
        curvature_doubles = 2 * samples + 2 * densest * static_cast<std::size_t>(N + kFactors) + 64;
        if (!(curvature = HeapArray<double>(curvature_doubles))) return false;
    }
    if (!outside && !(outside = HeapArray<long long>(static_cast<std::size_t>(blocks_of(n, mean_block_samples(N))))))
        return false;
    if (with_amplitude && !amplitude_) {
        if (!(amplitude = HeapArray<double>(static_cast<std::size_t>(n)))) return false;
        amplitude_ = true;
    }
    return true;
}

bool MultivariateMean::start(const double *residue, bool has_residue) noexcept {
    if (!has_residue)
        copy_doubles(w_.z.get(), residue, static_cast<std::size_t>(w_.n()) * static_cast<std::size_t>(w_.channels()),
                     threads_);
    return form_mean();
}

bool MultivariateMean::converged(const Plan &plan, int j) noexcept {
    if (j >= max_iterations_) return true;
    return !(static_cast<double>(outside_) > static_cast<double>(w_.n()) * plan.stop[1]);
}

bool MultivariateMean::sift_after_test() noexcept {
    subtract_mean();
    return form_mean();
}

// The fixed ending subtracts each mean as it is formed (see form_mean).
bool MultivariateMean::sift_fixed(bool last) noexcept { return last || form_mean(); }

void MultivariateMean::subtract_mean() noexcept {
    double *const z = w_.z.get();
    const double *const m = w_.mean.get();
    const std::size_t count = static_cast<std::size_t>(w_.n()) * static_cast<std::size_t>(w_.channels());
    blocks_in_chunks(
        count, threads_,
        [=](std::size_t, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) z[i] -= m[i];
        },
        [](std::size_t) {});
}

// The directions a chunk at a time, as many as the lists' slots hold at
// the extrema of the last pass: one pass finds the chunk's knots a few
// directions at once; from the first direction whose lists overflowed, the
// chunk is found again with more slots each. The usable directions found
// are then solved in groups that fit the splines' storage, each list over
// runs of channels, and each group's envelopes added over the blocks of
// samples in one pass. The last pass also divides the sums: with the
// stopping test into the mean and the amplitude, counting the samples out
// of tolerance; with fixed iterations into the new candidate z - mean,
// written over the sums, which then trade places with z (a block reads z at
// knots outside itself, so z is not written in place).
bool MultivariateMean::form_mean() noexcept {
    const int n = w_.n(), N = w_.channels(), D = w_.directions();
    const std::size_t stride = static_cast<std::size_t>(N);
    const double *const t = t_;
    const int per_block = mean_block_samples(N);
    const int blocks = blocks_of(n, per_block);
    const int block_threads = blocks < 3 ? 1 : threads_;
    DirectionKnots *const knots = w_.knots.get();
    // From a cache line's start, so that the lists' shares of it are lines.
    const std::size_t skip = (64 - reinterpret_cast<std::uintptr_t>(w_.curvature.get()) % 64) % 64 / sizeof(double);
    double *const pool = w_.curvature.get() + skip;
    const std::size_t pool_doubles = w_.curvature_doubles - skip;
    // A list's terms, then its second derivatives from a cache line's start.
    auto list_doubles = [&](const KnotList &list) {
        const std::size_t terms = (static_cast<std::size_t>(kFactors) * static_cast<std::size_t>(list.count) + 7) / 8 * 8;
        return terms + static_cast<std::size_t>(list.count) * stride;
    };
    auto need = [&](const DirectionKnots &k) {
        return (list_doubles(k.upper) + list_doubles(k.lower) + 16 + 7) / 8 * 8;
    };
    auto place = [&](KnotList &list, std::size_t at) {
        list.f = pool + at;
        list.m = pool + at + list_doubles(list) - static_cast<std::size_t>(list.count) * stride;
        return at + (list_doubles(list) + 7) / 8 * 8;
    };

    int used = 0;
    bool cleared = false, finished = false;
    long long *const outside = w_.outside.get();
    // One pass over the blocks: the envelopes of the directions `from` <=
    // d < `to` that are usable added, and with `finish` the sums divided.
    auto add = [&](int from, int to, bool finish) {
        const double *const z = w_.z.get();
        double *const acc = w_.mean.get();
        double *const amp = stopping_test_ ? w_.amplitude.get() : nullptr;
        const bool clear = !cleared;
        const double halves = 2.0 * static_cast<double>(used);
        const double threshold = threshold_;
        const bool subtract = !stopping_test_;
        auto body = [&](std::size_t b, int) {
            const int begin = static_cast<int>(b) * per_block;
            const int end = n - begin < per_block ? n : begin + per_block;
            const std::size_t first = static_cast<std::size_t>(begin) * stride;
            const std::size_t last = static_cast<std::size_t>(end) * stride;
            if (clear) {
                for (std::size_t i = first; i < last; ++i) acc[i] = 0.0;
                if (amp != nullptr)
                    for (int i = begin; i < end; ++i) amp[i] = 0.0;
            }
            for (int d = from; d < to; ++d)
                if (knots[d].usable) add_envelopes(t, n, begin, end, knots[d], z, N, acc, amp);
            if (!finish) return;
            if (subtract) {
                for (std::size_t i = first; i < last; ++i) acc[i] = z[i] - acc[i] / halves;
                return;
            }
            long long found = 0;
            for (int i = begin; i < end; ++i) {
                double *const m = acc + static_cast<std::size_t>(i) * stride;
                double squares = 0.0;
                for (int c = 0; c < N; ++c) {
                    m[c] /= halves;
                    squares += m[c] * m[c];
                }
                amp[i] /= halves;
                if (std::sqrt(squares) > threshold * amp[i]) ++found;
            }
            outside[b] = found;
        };
        parallel_for(static_cast<std::size_t>(blocks), block_threads, body);
        cleared = true;
        finished = finish;
    };

    const int segments = knot_segments(n);
    const int full_share = full_segment_slots(n);
    int most_found = 0;
    for (int first = 0; first < D;) {
        // Shares from the last pass's extrema, with room to grow.
        int share = w_.found_hint + w_.found_hint / 4 + 8;
        if (share > full_share) share = full_share;
        const std::size_t per_list = list_slots(n, share);
        const std::size_t fit = w_.knot_entries / (2 * per_list);
        int count = D - first;
        if (fit < static_cast<std::size_t>(count)) count = static_cast<int>(fit);
        for (int s = 0; s < count; ++s) {
            DirectionKnots &k = knots[first + s];
            const std::size_t at = 2 * per_list * static_cast<std::size_t>(s);
            k.upper.x = w_.knot_x.get() + at;
            k.upper.v = w_.knot_v.get() + at;
            k.upper.at = w_.knot_at.get() + at;
            k.lower.x = k.upper.x + per_list;
            k.lower.v = k.upper.v + per_list;
            k.lower.at = k.upper.at + per_list;
            k.segment_slots = share;
        }
        // A few directions over one segment per task.
        const int groups = (count - 1) / kDirectionsAtOnce + 1;
        auto find = [&](std::size_t task, int) {
            const int segment = static_cast<int>(task) % segments;
            const int from = first + static_cast<int>(task) / segments * kDirectionsAtOnce;
            const int many = first + count - from < kDirectionsAtOnce ? first + count - from : kDirectionsAtOnce;
            const double *directions[kDirectionsAtOnce];
            DirectionKnots *lists[kDirectionsAtOnce];
            for (int g = 0; g < many; ++g) {
                directions[g] = w_.unit.get() + static_cast<std::size_t>(from + g) * stride;
                lists[g] = knots + from + g;
            }
            find_segment_extrema(t, w_.z.get(), n, N, directions, many, lists, segment);
        };
        parallel_for(static_cast<std::size_t>(groups) * static_cast<std::size_t>(segments), threads_, find);
        auto join = [&](std::size_t d, int) {
            const int direction = first + static_cast<int>(d);
            join_direction_knots(t, w_.z.get(), n, N, w_.unit.get() + static_cast<std::size_t>(direction) * stride,
                                 knots[direction]);
        };
        parallel_for(static_cast<std::size_t>(count), threads_, join);
        int end = first + count;
        for (int d = first; d < first + count; ++d) {
            const DirectionKnots &k = knots[d];
            for (int j = 0; j < 2 * segments; ++j) most_found = k.found[j] > most_found ? k.found[j] : most_found;
            if (k.overflow && end == first + count) end = d;
        }
        w_.found_hint = most_found;
        if (end == first) continue;  // found again with room for what it listed
        for (int d = first; d < end; ++d) used += knots[d].usable ? 1 : 0;
        const bool more = end < D;
        // The usable directions in groups that fit the splines' storage.
        for (int from = first; from < end;) {
            int members[kMaxThreads];
            int in_group = 0;
            std::size_t taken = 0;
            int to = from;
            for (; to < end; ++to) {
                DirectionKnots &k = knots[to];
                if (!k.usable) continue;
                if (in_group > 0 && (taken + need(k) > pool_doubles || in_group == kMaxThreads)) break;
                const std::size_t next = taken + need(k);
                place(k.lower, place(k.upper, taken));
                taken = next;
                members[in_group++] = to;
            }
            if (in_group == 0) break;
            // Panels of channels, so that a few long lists still keep the
            // threads busy (at least four channels each; how many changes
            // no bit, only the time: one thread is fastest with none).
            const int lists = 2 * in_group;
            int runs = (2 * threads_ + lists - 1) / lists;
            const int most_runs = (N + 3) / 4 < kMostPanels ? (N + 3) / 4 : kMostPanels;
            if (runs > most_runs) runs = most_runs;
            const int width = (N + runs - 1) / runs;
            runs = (N + width - 1) / width;
            for (int g = 0; g < in_group; ++g) knots[members[g]].upper.width = knots[members[g]].lower.width = width;
            auto list_of = [&](int list) -> KnotList & {
                DirectionKnots &k = knots[members[list / 2]];
                return list % 2 == 0 ? k.upper : k.lower;
            };
            auto factor = [&](std::size_t list, int) { factor_knots(list_of(static_cast<int>(list))); };
            if (runs > 1) parallel_for(static_cast<std::size_t>(lists), threads_, factor);
            auto solve = [&](std::size_t task, int) {
                const int list = static_cast<int>(task) / runs;
                const int c0 = static_cast<int>(task) % runs * width;
                const int c1 = c0 + width < N ? c0 + width : N;
                if (runs == 1) factor_knots(list_of(list));
                solve_channels(w_.z.get(), N, c0, c1, list_of(list));
            };
            parallel_for(static_cast<std::size_t>(lists) * static_cast<std::size_t>(runs), threads_, solve);
            bool later = more;
            for (int d = to; d < end && !later; ++d) later = knots[d].usable;
            add(from, to, !later);
            from = to;
        }
        first = end;
    }
    if (used == 0) return false;
    if (!finished) add(0, 0, true);
    if (stopping_test_) {
        outside_ = 0;
        for (int b = 0; b < blocks; ++b) outside_ += outside[b];
    } else {
        std::swap(w_.z, w_.mean);
    }
    return true;
}

}  // namespace emd::detail
