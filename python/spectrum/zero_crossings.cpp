/*
 * Estimates a frequency at each sample from the spacing of zero crossings and extrema, taking
 * neighbouring points as a quarter period apart. Each interval gives one rate at its midpoint, and
 * the rates are interpolated linearly back onto the samples. The member vectors are scratch space,
 * cleared and refilled by each run.
 */
#include "spectrum/zero_crossings.h"

namespace emd::detail {

ZeroCrossingFrequency::ZeroCrossingFrequency(std::size_t n) : n_(n) {
    points_.reserve(n);
    at_.reserve(n);
    rate_.reserve(n);
}

void ZeroCrossingFrequency::run(const double *x, double step, double *frequency) {
    const std::size_t n = n_;
    points_.clear();
    for (std::size_t j = 0; j + 1 < n; ++j) {
        // The extremum at j comes before the crossing in [j, j + 1).
        if (j > 0) {
            const double a = x[j - 1], b = x[j], d = x[j + 1];
            // One strict and one loose comparison count a flat top once, at its first sample.
            if ((b > a && b >= d) || (b < a && b <= d)) {
                const double curve = a - 2.0 * b + d;
                // Vertex of the parabola through three samples: 0, 2, 1 gives s = 1/6.
                const double s = curve != 0.0 ? 0.5 * (a - d) / curve : 0.0;
                points_.push_back(static_cast<double>(j) + s);
            }
        }
        const double a = x[j], b = x[j + 1];
        if ((a < 0.0) != (b < 0.0)) points_.push_back(static_cast<double>(j) + a / (a - b));
    }
    at_.clear();
    rate_.clear();
    for (std::size_t k = 0; k + 1 < points_.size(); ++k) {
        const double interval = points_[k + 1] - points_[k];
        // Coincident or reversed points would give an infinite or negative rate.
        if (!(interval > 0.0)) continue;
        at_.push_back(0.5 * (points_[k] + points_[k + 1]));
        // Points 5 samples apart with step 0.01 give 0.25 / 0.05 = 5.
        rate_.push_back(0.25 / (interval * step));
    }
    if (at_.empty()) {
        for (std::size_t i = 0; i < n; ++i) frequency[i] = 0.0;
        return;
    }
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double s = static_cast<double>(i);
        while (k + 1 < at_.size() && at_[k + 1] <= s) ++k;
        // Outside the midpoints the nearest rate is held, not extrapolated.
        if (s <= at_[k] || k + 1 == at_.size()) {
            frequency[i] = rate_[k];
        } else {
            const double w = (s - at_[k]) / (at_[k + 1] - at_[k]);
            frequency[i] = rate_[k] + w * (rate_[k + 1] - rate_[k]);
        }
    }
}

}  // namespace emd::detail
