// The local mean of multivariate EMD: the mean, over the directions, of the
// midpoints of the N-channel envelope curves through the candidate at the
// extrema of its projection on each direction.
//
// Directions are worked side by side on the worker pool (the extrema of a
// few at once, then the splines of each list over runs of channels), then
// the envelopes are evaluated over blocks of samples fixed by n and N, each
// block adding the directions in direction order: every sum is formed in
// the same order for any number of threads, and however the directions are
// grouped.
#ifndef EMD_DRIVER_MULTIVARIATE_MEAN_H
#define EMD_DRIVER_MULTIVARIATE_MEAN_H

#include <cstddef>

#include "core/alloc.h"
#include "core/multivariate/direction_knots.h"

namespace emd::detail {

struct Plan;

// Every array the multivariate mean needs for n samples of N channels
// (noise channels included) and a number of directions, taken once.
class MultivariateArrays {
public:
    // False when an array could not be had (what was taken stays, released
    // by the destructor).
    bool prepare(int n, int N, int directions, bool with_amplitude) noexcept;

    int n() const noexcept { return n_; }
    int channels() const noexcept { return N_; }
    int directions() const noexcept { return directions_; }

    // Candidate and mean, sample by sample (n * N); the amplitude (n).
    HeapArray<double> z, mean, amplitude;
    HeapArray<double> unit;  // the directions' vectors, directions * N
    // The lists' instants, projections and samples of the directions found
    // at once, knot_entries slots in all, shared out by the most extrema a
    // segment had in the last pass (found_hint): the more extrema, the fewer
    // directions at once.
    HeapArray<double> knot_x, knot_v;
    HeapArray<int> knot_at;
    std::size_t knot_entries = 0;
    int found_hint = 0;
    HeapArray<DirectionKnots> knots;  // one per direction
    HeapArray<int> found;             // their segments' counts
    // Second derivatives of the splines of the directions solved at once.
    HeapArray<double> curvature;
    std::size_t curvature_doubles = 0;
    // Samples outside the stopping test's tolerance, per block.
    HeapArray<long long> outside;

private:
    int n_ = -1, N_ = 0, directions_ = 0;
    bool amplitude_ = false;
};

// Samples per block of the evaluation: about 16k doubles of the mean.
int mean_block_samples(int N) noexcept;

// The Mean of the sifting driver (see driver/sift.cpp) over the arrays.
class MultivariateMean {
public:
    // stopping_test: the ending is the stopping test, on `threshold`, at
    // most max_iterations siftings; else a fixed number of siftings.
    MultivariateMean(MultivariateArrays &w, const double *t, bool stopping_test, double threshold,
                     int max_iterations, int threads) noexcept
        : w_(w), t_(t), stopping_test_(stopping_test), threshold_(threshold), max_iterations_(max_iterations),
          threads_(threads) {}

    bool start(const double *residue, bool has_residue) noexcept;
    bool converged(const Plan &plan, int j) noexcept;
    bool sift_after_test() noexcept;
    bool sift_fixed(bool last) noexcept;
    const double *candidate() const noexcept { return w_.z.get(); }
    double *candidate_to_hand_over() noexcept { return w_.z.get(); }

private:
    // The mean (and the amplitude) of the candidate, or with fixed
    // iterations the candidate less its mean; false, with the candidate as
    // it was, when no direction has envelopes.
    bool form_mean() noexcept;
    void subtract_mean() noexcept;

    MultivariateArrays &w_;
    const double *t_;
    bool stopping_test_;
    double threshold_;
    int max_iterations_;
    int threads_;
    long long outside_ = 0;  // samples with |mean| > threshold * amplitude
};

}  // namespace emd::detail

#endif  // EMD_DRIVER_MULTIVARIATE_MEAN_H
