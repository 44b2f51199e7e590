#include "driver/multivariate_mean.h"

#include <cmath>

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

bool MultivariateMean::converged(const double *stop, int j) noexcept {
    if (j >= max_iterations_) return true;
    return !(static_cast<double>(outside_) > static_cast<double>(w_.n()) * stop[1]);
}

bool MultivariateMean::sift_after_test() noexcept {
    subtract_mean();
    return form_mean();
}

bool MultivariateMean::sift_fixed(bool last) noexcept {
    subtract_mean();
    return last || form_mean();
}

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

bool MultivariateMean::form_mean() noexcept {
    const int n = w_.n(), N = w_.channels(), D = w_.directions(), slots = w_.slots();
    const std::size_t stride = static_cast<std::size_t>(N);
    const double *const z = w_.z.get();
    double *const acc = w_.mean.get();
    double *const amp = stopping_test_ ? w_.amplitude.get() : nullptr;
    const double *const t = t_;
    const int per_block = mean_block_samples(N);
    const int blocks = blocks_of(n, per_block);
    const int block_threads = blocks < 2 ? 1 : threads_;
    DirectionKnots *const knots = w_.knots.get();
    int used = 0;
    bool cleared = false;
    for (int first = 0; first < D; first += slots) {
        const int count = D - first < slots ? D - first : slots;
        auto find = [&](std::size_t s, int) {
            find_direction_knots(t, z, n, N, w_.unit.get() + static_cast<std::size_t>(first + static_cast<int>(s)) * stride,
                                 knots[s]);
        };
        parallel_for(static_cast<std::size_t>(count), threads_, find);
        // The usable directions a group at a time, as many as the splines'
        // storage holds.
        for (int g = 0; g < count;) {
            int members[kMaxThreads];
            int in_group = 0;
            std::size_t taken = 0;
            for (; g < count; ++g) {
                DirectionKnots &k = knots[g];
                if (!k.usable) continue;
                const std::size_t need = (static_cast<std::size_t>(k.upper.count) + k.lower.count) * stride;
                if (in_group > 0 && taken + need > w_.curvature_doubles) break;
                k.upper.m = w_.curvature.get() + taken;
                k.lower.m = k.upper.m + static_cast<std::size_t>(k.upper.count) * stride;
                taken += need;
                members[in_group++] = g;
            }
            if (in_group == 0) break;
            auto solve = [&](std::size_t task, int) {
                DirectionKnots &k = knots[members[task / 2]];
                solve_channels(z, N, task % 2 == 0 ? k.upper : k.lower);
            };
            parallel_for(2 * static_cast<std::size_t>(in_group), threads_, solve);
            const bool clear = !cleared;
            auto evaluate = [&](std::size_t b, int) {
                const int begin = static_cast<int>(b) * per_block;
                const int end = n - begin < per_block ? n : begin + per_block;
                double *const out = acc + static_cast<std::size_t>(begin) * stride;
                if (clear) {
                    for (std::size_t i = 0; i < static_cast<std::size_t>(end - begin) * stride; ++i) out[i] = 0.0;
                    if (amp != nullptr)
                        for (int i = begin; i < end; ++i) amp[i] = 0.0;
                }
                for (int member = 0; member < in_group; ++member)
                    add_envelopes(t, n, begin, end, knots[members[member]], z, N, acc, amp);
            };
            parallel_for(static_cast<std::size_t>(blocks), block_threads, evaluate);
            cleared = true;
            used += in_group;
        }
    }
    if (used == 0) return false;
    // The mean of the midpoints (u + l) / 2 and of the half distances
    // |u - l| / 2 over the directions used; with the stopping test, the
    // samples where the mean's norm exceeds threshold times the amplitude.
    const double halves = 2.0 * static_cast<double>(used);
    const double threshold = threshold_;
    long long *const outside = w_.outside.get();
    auto finish = [&](std::size_t b, int) {
        const int begin = static_cast<int>(b) * per_block;
        const int end = n - begin < per_block ? n : begin + per_block;
        long long found = 0;
        for (int i = begin; i < end; ++i) {
            double *const m = acc + static_cast<std::size_t>(i) * stride;
            double squares = 0.0;
            for (int c = 0; c < N; ++c) {
                m[c] /= halves;
                squares += m[c] * m[c];
            }
            if (amp != nullptr) {
                amp[i] /= halves;
                if (std::sqrt(squares) > threshold * amp[i]) ++found;
            }
        }
        outside[b] = found;
    };
    parallel_for(static_cast<std::size_t>(blocks), block_threads, finish);
    outside_ = 0;
    for (int b = 0; b < blocks; ++b) outside_ += w_.outside[static_cast<std::size_t>(b)];
    return true;
}

}  // namespace emd::detail
