/*
 * Turns one row of samples into an amplitude and a frequency per sample. A real row is first made
 * complex by the analytic signal over an FFT plan, while a complex row is used as it stands. Both
 * then take the modulus, unwrap the argument and differentiate it against time. On uneven instants
 * only real rows pass through an even grid, by spline on the way in and again on the way out. The
 * work arrays belong to the object and are overwritten by each row, so one object serves one call
 * at a time.
 */
#include "spectrum/instantaneous.h"

#include <cmath>

#include "core/real/spline.h"
#include "spectrum/analytic_signal.h"

namespace emd::detail {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// The step d brought into [-pi, pi] by whole turns.
double wrapped(double d) noexcept {
    // A step of 6.0 is 0.95 turns, rounded to 1, and becomes -0.283. NaN fails both comparisons
    // and comes back unchanged.
    if (d > kPi || d < -kPi) d -= kTwoPi * std::nearbyint(d / kTwoPi);
    return d;
}

}  // namespace

// Reads z[0] at once, so n must be at least 1. Arguments 3.0 then -3.0 differ by -6.0, wrapped to
// 0.283, so the phase goes on to 3.283 instead of jumping back.
void unwrap_phase(const Complex *z, std::size_t n, double *phase) noexcept {
    double previous = std::arg(z[0]);
    phase[0] = previous;
    for (std::size_t j = 1; j < n; ++j) {
        const double a = std::arg(z[j]);
        phase[j] = phase[j - 1] + wrapped(a - previous);
        previous = a;
    }
}

void phase_rate(const double *t, const double *f, std::size_t n, double *rate) noexcept {
    const double turn = 1.0 / kTwoPi;
    if (n == 1) {
        rate[0] = 0.0;
        return;
    }
    if (n == 2) {
        rate[0] = rate[1] = (f[1] - f[0]) / (t[1] - t[0]) * turn;
        return;
    }
    // Through (t0, f0), (t1, f1), (t2, f2) with h1 = t1 - t0, h2 = t2 - t1.
    {
        // With both spacings 1 the weights are -1.5, 2 and -0.5.
        const double h1 = t[1] - t[0], h2 = t[2] - t[1];
        rate[0] = (-(2.0 * h1 + h2) / (h1 * (h1 + h2)) * f[0] + (h1 + h2) / (h1 * h2) * f[1] -
                   h1 / (h2 * (h1 + h2)) * f[2]) *
                  turn;
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double h1 = t[i] - t[i - 1], h2 = t[i + 1] - t[i];
        rate[i] = (-h2 / (h1 * (h1 + h2)) * f[i - 1] + (h2 - h1) / (h1 * h2) * f[i] +
                   h1 / (h2 * (h1 + h2)) * f[i + 1]) *
                  turn;
    }
    {
        const std::size_t e = n - 1;
        const double h1 = t[e - 1] - t[e - 2], h2 = t[e] - t[e - 1];
        rate[e] = (h2 / (h1 * (h1 + h2)) * f[e - 2] - (h1 + h2) / (h1 * h2) * f[e - 1] +
                   (2.0 * h2 + h1) / (h2 * (h1 + h2)) * f[e]) *
                  turn;
    }
}

bool evenly_spaced(const double *t, std::size_t n) noexcept {
    if (n < 3) return true;
    const double step = (t[n - 1] - t[0]) / static_cast<double>(n - 1);
    const double slack = 1e-6 * step;
    // Compares with the ideal instant, not the neighbouring gap, so small errors that add up are
    // caught too. The two ends define the step and need no test.
    for (std::size_t i = 1; i + 1 < n; ++i)
        if (std::fabs(t[i] - (t[0] + static_cast<double>(i) * step)) > slack) return false;
    return true;
}

Instantaneous::Instantaneous(const double *t, std::size_t n)
    : t_(t), n_(n), even_(evenly_spaced(t, n)), z_(n), phase_(n) {
    if (even_) return;
    grid_.resize(n);
    const double step = (t[n - 1] - t[0]) / static_cast<double>(n - 1);
    for (std::size_t i = 0; i < n; ++i) grid_[i] = t[0] + static_cast<double>(i) * step;
    // Rounding in the sum above could miss the last instant; setting it keeps grid and T on
    // exactly the same span, so neither resampling reaches past its last knot.
    grid_[n - 1] = t[n - 1];
    samples_.resize(n);
    amplitude_.resize(n);
    frequency_.resize(n);
    d2_.resize(n);
    sweep_.resize(n);
}

// The spline scratch is sized only for uneven instants, so this may be called only then.
void Instantaneous::resample(const double *knots, const double *values, const double *at, double *out) {
    const int count = static_cast<int>(n_);
    spline_second_derivatives(knots, values, count, d2_.data(), sweep_.data());
    spline_evaluate(out, knots, values, d2_.data(), count, at, count);
}

void Instantaneous::real_row(const double *x, double *amplitude, double *frequency) {
    if (!plan_) plan_ = std::make_unique<FftPlan>(n_);
    const double *even_t = even_ ? t_ : grid_.data();
    const double *even_x = x;
    double *amp = amplitude, *freq = frequency;
    if (!even_) {
        resample(t_, x, grid_.data(), samples_.data());
        even_x = samples_.data();
        amp = amplitude_.data();
        freq = frequency_.data();
    }
    analytic_signal(*plan_, even_x, z_.data(), scratch_);
    for (std::size_t j = 0; j < n_; ++j) amp[j] = std::abs(z_[j]);
    unwrap_phase(z_.data(), n_, phase_.data());
    phase_rate(even_t, phase_.data(), n_, freq);
    if (!even_) {
        resample(grid_.data(), amp, t_, amplitude);
        resample(grid_.data(), freq, t_, frequency);
    }
}

void Instantaneous::complex_row(const double *z, double *amplitude, double *frequency) {
    for (std::size_t j = 0; j < n_; ++j) {
        z_[j] = Complex(z[2 * j], z[2 * j + 1]);
        amplitude[j] = std::abs(z_[j]);
    }
    unwrap_phase(z_.data(), n_, phase_.data());
    // The parabola's weights accept any spacing, so T is used directly even when uneven.
    phase_rate(t_, phase_.data(), n_, frequency);
}

}  // namespace emd::detail
