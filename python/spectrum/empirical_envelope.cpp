#include "spectrum/empirical_envelope.h"

#include <cmath>

#include "emd_core.h"

namespace emd::detail {

EmpiricalEnvelope::EmpiricalEnvelope(std::size_t n) : n_(n), index_(n), pass_(n) {
    for (std::size_t i = 0; i < n; ++i) index_[i] = static_cast<double>(i);
    // At most one maximum per two samples, and the two ends.
    const std::size_t most_knots = n / 2 + 3;
    knot_t_.reserve(most_knots);
    knot_v_.reserve(most_knots);
    d2_.resize(most_knots);
    sweep_.resize(most_knots);
}

bool EmpiricalEnvelope::divide(double *c, double *envelope) {
    const std::size_t n = n_;
    double peak = 0.0;
    for (std::size_t i = 0; i < n; ++i) peak = std::fmax(peak, std::fabs(c[i]));
    if (!(peak > 1.0)) return false;

    knot_t_.clear();
    knot_v_.clear();
    for (std::size_t j = 1; j + 1 < n; ++j) {
        const double a = std::fabs(c[j - 1]), b = std::fabs(c[j]), d = std::fabs(c[j + 1]);
        if (!(b >= a && b > d)) continue;
        // The parabola through (-1, a), (0, b), (1, d): vertex at s, height b - (a - d) s / 4.
        const double curve = a - 2.0 * b + d;
        const double s = curve < 0.0 ? 0.5 * (a - d) / curve : 0.0;
        knot_t_.push_back(static_cast<double>(j) + s);
        knot_v_.push_back(b - 0.25 * (a - d) * s);
    }
    if (knot_t_.empty()) {
        knot_t_.push_back(0.0);
        knot_v_.push_back(peak);
    } else {
        // Level from the outer crests to the ends.
        if (knot_t_.front() > 0.0) {
            knot_t_.insert(knot_t_.begin(), 0.0);
            knot_v_.insert(knot_v_.begin(), knot_v_.front());
        }
        const double last = static_cast<double>(n - 1);
        if (knot_t_.back() < last) {
            knot_t_.push_back(last);
            knot_v_.push_back(knot_v_.back());
        }
    }
    interpolation(pass_.data(), knot_t_.data(), knot_v_.data(), static_cast<int>(knot_t_.size()), index_.data(),
                  static_cast<int>(n), d2_.data(), sweep_.data());
    for (std::size_t i = 0; i < n; ++i) {
        // A spline that falls to zero or below between crests is no envelope
        // there: the sample itself is.
        double e = pass_[i];
        if (!(e > 0.0)) e = std::fabs(c[i]) > 0.0 ? std::fabs(c[i]) : peak;
        c[i] /= e;
        envelope[i] *= e;
    }
    return true;
}

void EmpiricalEnvelope::split(const double *x, double *carrier, double *envelope) {
    const std::size_t n = n_;
    double peak = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        carrier[i] = x[i];
        envelope[i] = 1.0;
        peak = std::fmax(peak, std::fabs(x[i]));
    }
    if (!(peak > 0.0)) {
        for (std::size_t i = 0; i < n; ++i) carrier[i] = envelope[i] = 0.0;
        return;
    }
    // Scaled to a peak of 2 first, so that the first pass always divides
    // (a row already within [-1, 1] still has its envelope taken).
    const double scale = 2.0 / peak;
    for (std::size_t i = 0; i < n; ++i) {
        carrier[i] *= scale;
        envelope[i] = 1.0 / scale;
    }
    for (int pass = 0; pass < kMostPasses && divide(carrier, envelope); ++pass) {
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double a = std::fabs(carrier[i]);
        if (a > 1.0) {
            envelope[i] *= a;
            carrier[i] = carrier[i] > 0.0 ? 1.0 : -1.0;
        }
    }
}

}  // namespace emd::detail
