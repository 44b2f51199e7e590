/*
 * Gives the stopping tests their numbers: an energy ratio, two counts of sign changes, and a limit
 * on how many complex means are too long. The first three share one pattern: a lambda writes each
 * block's partial result to slot b of a stack array, and a second lambda adds the slots in index
 * order to totals that outlive the chunk. The threshold test is a plain loop that can stop early.
 */
#include "driver/criteria.h"

#include "parallel/array_passes.h"

namespace emd::detail {

double mean_to_candidate_energy(const double *m, const double *h, std::size_t count, int threads) noexcept {
    double mean_sums[kArrayChunk], candidate_sums[kArrayChunk];
    double mean_energy = 0.0, candidate_energy = 0.0;
    auto sum_block = [&](std::size_t b, std::size_t begin, std::size_t end) {
        double sm = 0.0, sh = 0.0;
        for (std::size_t i = begin; i < end; ++i) {
            sm += m[i] * m[i];
            sh += h[i] * h[i];
        }
        mean_sums[b] = sm;
        candidate_sums[b] = sh;
    };
    blocks_in_chunks(count, threads, sum_block, [&](std::size_t blocks) {
        for (std::size_t b = 0; b < blocks; ++b) {
            mean_energy += mean_sums[b];
            candidate_energy += candidate_sums[b];
        }
    });
    return candidate_energy > 0.0 ? mean_energy / candidate_energy : 0.0;
}

long long zero_crossings(const double *h, std::size_t count, int threads) noexcept {
    long long found[kArrayChunk];
    long long total = 0;
    // Each block counts the changes into its samples from the one before.
    auto count_block = [&](std::size_t b, std::size_t begin, std::size_t end) {
        long long k = 0;
        // Sample 0 has no predecessor, so the count starts at 1; a later block reads h[begin - 1],
        // so a change across a block edge is counted once. The values 1, 0, -2, 3 give 2.
        for (std::size_t i = begin == 0 ? 1 : begin; i < end; ++i) k += (h[i - 1] < 0.0) != (h[i] < 0.0);
        found[b] = k;
    };
    blocks_in_chunks(count, threads, count_block, [&](std::size_t blocks) {
        for (std::size_t b = 0; b < blocks; ++b) total += found[b];
    });
    return total;
}

long long projection_crossings(const emd_complex *z, std::size_t n, Direction direction, int threads) noexcept {
    long long found[kArrayChunk];
    long long total = 0;
    auto count_block = [&](std::size_t b, std::size_t begin, std::size_t end) {
        long long k = 0;
        // Each block counts the changes into its samples from the one before.
        bool below = direction.project(z[begin == 0 ? 0 : begin - 1]) < 0.0;
        // The sign is carried in below, so the loop projects each sample once.
        for (std::size_t i = begin == 0 ? 1 : begin; i < end; ++i) {
            const bool now = direction.project(z[i]) < 0.0;
            k += below != now;
            below = now;
        }
        found[b] = k;
    };
    blocks_in_chunks(n, threads, count_block, [&](std::size_t blocks) {
        for (std::size_t b = 0; b < blocks; ++b) total += found[b];
    });
    return total;
}

bool complex_threshold_met(const emd_complex *mean, const double *amp, int n, const double *stop) noexcept {
    const double threshold = stop[0];
    // The limit stays fractional: n = 10 with stop[1] = 0.25 gives 2.5, so two samples outside
    // pass and the third returns false at once.
    const double limit = static_cast<double>(n) * stop[1];
    long long outside = 0;
    for (int j = 0; j < n; ++j)
        if (emd_cabs(mean[j]) > threshold * amp[j] && static_cast<double>(++outside) > limit) return false;
    return true;
}

}  // namespace emd::detail
