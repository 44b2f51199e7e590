#include "driver/multivariate_mean.h"

#include "driver/sift.h"

#include <cmath>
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

bool MultivariateArrays::prepare(int n, int N, int directions, int slots, bool with_amplitude) noexcept {
    if (n_ != n || N_ != N || directions_ != directions || slots_ != slots) {
        *this = MultivariateArrays{};
        n_ = n;
        N_ = N;
        directions_ = directions;
        slots_ = slots;
    }
    const std::size_t samples = static_cast<std::size_t>(n) * static_cast<std::size_t>(N);
    const std::size_t lists = 2 * knot_capacity(n) * static_cast<std::size_t>(slots);
    if (!z && !(z = HeapArray<double>(samples))) return false;
    if (!mean && !(mean = HeapArray<double>(samples))) return false;
    if (!unit) {
        if (!(unit = HeapArray<double>(static_cast<std::size_t>(directions) * static_cast<std::size_t>(N))))
            return false;
        hammersley_directions(N, directions, unit.get());
    }
    if (!knot_x && !(knot_x = HeapArray<double>(lists))) return false;
    if (!knot_v && !(knot_v = HeapArray<double>(lists))) return false;
    if (!knot_at && !(knot_at = HeapArray<int>(lists))) return false;
    if (!knots) {
        if (!(knots = HeapArray<DirectionKnots>(static_cast<std::size_t>(slots)))) return false;
        const std::size_t cap = knot_capacity(n);
        for (int s = 0; s < slots; ++s) {
            DirectionKnots &k = knots[s];
            k = DirectionKnots{};
            const std::size_t at = 2 * cap * static_cast<std::size_t>(s);
            k.upper.x = knot_x.get() + at;
            k.upper.v = knot_v.get() + at;
            k.upper.at = knot_at.get() + at;
            k.lower.x = k.upper.x + cap;
            k.lower.v = k.upper.v + cap;
            k.lower.at = k.upper.at + cap;
        }
    }
    // The splines of the directions solved at once stay within two doubles
    // per sample and channel, and always hold one direction's.
    if (!curvature) {
        curvature_doubles = 2 * samples + 2 * knot_capacity(n) * static_cast<std::size_t>(N);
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

// The directions a chunk of slots at a time: one pass finds every
// direction's knots and solves its splines when they fit the slot's share of
// the splines' storage; the envelopes of a run of solved directions are then
// added over the blocks of samples in one pass. A direction whose splines
// do not fit (dense extrema) is solved in a group of its own with those
// after it, as many as the whole storage holds. The last pass also divides
// the sums: with the stopping test into the mean and the amplitude, counting
// the samples out of tolerance; with fixed iterations into the new
// candidate z - mean, written over the sums, which then trade places with z
// (a block reads z at knots outside itself, so z is not written in place).
bool MultivariateMean::form_mean() noexcept {
    const int n = w_.n(), N = w_.channels(), D = w_.directions(), slots = w_.slots();
    const std::size_t stride = static_cast<std::size_t>(N);
    const double *const t = t_;
    const int per_block = mean_block_samples(N);
    const int blocks = blocks_of(n, per_block);
    const int block_threads = blocks < 3 ? 1 : threads_;
    DirectionKnots *const knots = w_.knots.get();
    double *const pool = w_.curvature.get();
    const std::size_t pool_doubles = w_.curvature_doubles;
    auto need = [&](const DirectionKnots &k) {
        return (static_cast<std::size_t>(k.upper.count) + static_cast<std::size_t>(k.lower.count)) * stride;
    };
    auto place = [&](DirectionKnots &k, std::size_t at) {
        k.upper.m = pool + at;
        k.lower.m = k.upper.m + static_cast<std::size_t>(k.upper.count) * stride;
    };

    int used = 0;
    bool cleared = false, finished = false;
    long long *const outside = w_.outside.get();
    int members[kMaxThreads];
    bool solved[kMaxThreads];
    // One pass over the blocks: the envelopes of `count` members added, and
    // with `finish` the sums divided.
    auto add = [&](int count, bool finish) {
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
            for (int member = 0; member < count; ++member)
                add_envelopes(t, n, begin, end, knots[members[member]], z, N, acc, amp);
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

    for (int first = 0; first < D; first += slots) {
        const int count = D - first < slots ? D - first : slots;
        const bool last_chunk = first + count >= D;
        const std::size_t share = pool_doubles / static_cast<std::size_t>(count);
        auto find = [&](std::size_t s, int) {
            const double *direction = w_.unit.get() + static_cast<std::size_t>(first + static_cast<int>(s)) * stride;
            DirectionKnots &k = knots[s];
            find_direction_knots(t, w_.z.get(), n, N, direction, k);
            solved[s] = k.usable && need(k) <= share;
            if (!solved[s]) return;
            place(k, s * share);
            solve_channels(w_.z.get(), N, k.upper);
            solve_channels(w_.z.get(), N, k.lower);
        };
        parallel_for(static_cast<std::size_t>(count), threads_, find);
        int remaining = 0;
        for (int s = 0; s < count; ++s) remaining += knots[s].usable ? 1 : 0;
        used += remaining;
        // Once a direction is solved in a group, the shares after it are
        // overwritten: those directions are solved again in groups.
        bool shares_intact = true;
        for (int s = 0; s < count;) {
            int in_group = 0;
            if (shares_intact && (!knots[s].usable || solved[s])) {
                for (; s < count && (!knots[s].usable || solved[s]); ++s)
                    if (knots[s].usable) members[in_group++] = s;
            } else {
                shares_intact = false;
                std::size_t taken = 0;
                for (; s < count; ++s) {
                    DirectionKnots &k = knots[s];
                    if (!k.usable) continue;
                    if (in_group > 0 && taken + need(k) > pool_doubles) break;
                    place(k, taken);
                    taken += need(k);
                    members[in_group++] = s;
                }
                auto solve = [&](std::size_t task, int) {
                    DirectionKnots &k = knots[members[task / 2]];
                    solve_channels(w_.z.get(), N, task % 2 == 0 ? k.upper : k.lower);
                };
                parallel_for(2 * static_cast<std::size_t>(in_group), threads_, solve);
            }
            if (in_group == 0) continue;
            bool more = false;
            for (int r = s; r < count; ++r) more = more || knots[r].usable;
            add(in_group, last_chunk && !more);
        }
    }
    if (used == 0) return false;
    if (!finished) add(0, true);
    if (stopping_test_) {
        outside_ = 0;
        for (int b = 0; b < blocks; ++b) outside_ += outside[b];
    } else {
        std::swap(w_.z, w_.mean);
    }
    return true;
}

}  // namespace emd::detail
