/*
 * Computes the amplitude and the frequency, in turns per unit of t, at each instant of a row.
 * Complex rows carry their phase already; real rows first get a quadrature or, for one method, a
 * zero-crossing frequency. Phase is kept as steps between neighbouring samples, and a parabola
 * through three phases gives its slope. Real rows on uneven instants go by spline to an even grid
 * and their results come back the same way. Rows overwrite the object's buffers, so one object
 * serves one row at a time.
 */
#include "spectrum/instantaneous.h"

#include <cmath>

#include "emd.h"
#include "emd_core.h"
#include "parallel/array_passes.h"
#include "spectrum/analytic_signal.h"
#include "spectrum/direct_quadrature.h"

namespace emd::detail {

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

// pass(begin, end) over the blocks of [0, count), on the pool when there are
// enough of them.
template <class Pass>
void over_blocks(std::size_t count, int threads, Pass &&pass) {
    auto body = [&](std::size_t b, int) {
        const std::size_t begin = b * kArrayBlock;
        pass(begin, count - begin < kArrayBlock ? count : begin + kArrayBlock);
    };
    parallel_for(array_blocks(count), array_threads(count, threads), body);
}

}  // namespace

double modulus(double re, double im) noexcept {
    const double squared = re * re + im * im;
    // Outside these bounds a square may overflow or lose its digits.
    if (squared > 1e-290 && squared < 1e290) return std::sqrt(squared);
    return std::hypot(re, im);
}

// Each step is the angle from one sample to the next, within [-pi, pi], so no unwrapping is
// needed: from 1 to i, cross is 1 and dot is 0, giving pi / 2. Sample end is read too, so end may
// be at most n - 1.
void phase_steps(const double *re, const double *im, std::size_t stride, std::size_t begin, std::size_t end,
                 double *steps) noexcept {
    for (std::size_t j = begin; j < end; ++j) {
        const double a = re[j * stride], b = im[j * stride];
        const double c = re[(j + 1) * stride], d = im[(j + 1) * stride];
        // z[j + 1] conj(z[j]) = (c + id)(a - ib).
        const double cross = a * d - b * c, dot = a * c + b * d;
        if (std::isfinite(cross) && std::isfinite(dot)) {
            steps[j] = std::atan2(cross, dot);
        } else {
            // Defensive: samples too large for their products.
            double step = std::atan2(d, c) - std::atan2(b, a);
            // Two atan2 angles differ by at most one turn, so a single correction is enough: from
            // 3 to -3 the step is -6, then about 0.283.
            if (step > kTwoPi / 2) step -= kTwoPi;
            if (step < -kTwoPi / 2) step += kTwoPi;
            steps[j] = step;
        }
    }
}

void phase_rate(const double *t, const double *steps, std::size_t n, double *rate) noexcept {
    const double turn = 1.0 / kTwoPi;
    if (n == 1) {
        rate[0] = 0.0;
        return;
    }
    if (n == 2) {
        rate[0] = rate[1] = steps[0] / (t[1] - t[0]) * turn;
        return;
    }
    // Phases p0, p1 = p0 + s0, p2 = p1 + s1 on t0, t1, t2 with h1 = t1 - t0,
    // h2 = t2 - t1: the parabola's slope is
    //   at t0: ((2 h1 + h2) / h1 * s0 - h1 / h2 * s1) / (h1 + h2),
    //   at t1: (h2 / h1 * s0 + h1 / h2 * s1) / (h1 + h2),
    //   at t2: ((2 h2 + h1) / h2 * s1 - h2 / h1 * s0) / (h1 + h2).
    {
        const double h1 = t[1] - t[0], h2 = t[2] - t[1];
        rate[0] = ((2.0 * h1 + h2) / h1 * steps[0] - h1 / h2 * steps[1]) / (h1 + h2) * turn;
    }
    // The shorter interval weighs more. With h1 = 1, h2 = 2 and steps 1 and 2, the slope is (2 +
    // 1) / 3 = 1 before the scaling by turn.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double h1 = t[i] - t[i - 1], h2 = t[i + 1] - t[i];
        rate[i] = (h2 / h1 * steps[i - 1] + h1 / h2 * steps[i]) / (h1 + h2) * turn;
    }
    {
        const std::size_t e = n - 1;
        const double h1 = t[e - 1] - t[e - 2], h2 = t[e] - t[e - 1];
        rate[e] = ((2.0 * h2 + h1) / h2 * steps[e - 1] - h2 / h1 * steps[e - 2]) / (h1 + h2) * turn;
    }
}

void phase_rate_even(double step, const double *steps, std::size_t n, std::size_t begin, std::size_t end,
                     double *rate) noexcept {
    const double turn = 1.0 / kTwoPi;
    if (n < 3) {
        if (begin > 0) return;
        rate[0] = n == 2 ? steps[0] / step * turn : 0.0;
        if (n == 2) rate[1] = rate[0];
        return;
    }
    // The formulas of phase_rate with h1 = h2 = step.
    const double centred = turn / (2.0 * step);
    std::size_t i = begin;
    // Steps 0.1 and 0.3 at unit spacing belong to the phase 0.1 i^2, and the three formulas give
    // slopes 0, 0.2 and 0.4 before the scaling by turn. The one-sided formulas run just in the
    // blocks that hold the first and last samples.
    if (i == 0) rate[i++] = (3.0 * steps[0] - steps[1]) * centred;
    const std::size_t inner_end = end < n - 1 ? end : n - 1;
    for (; i < inner_end; ++i) rate[i] = (steps[i - 1] + steps[i]) * centred;
    if (end == n) rate[n - 1] = (3.0 * steps[n - 2] - steps[n - 3]) * centred;
}

// Each inner instant is held against the straight line from first to last, not against its
// neighbour, so small deviations cannot add up unnoticed.
bool evenly_spaced(const double *t, std::size_t n) noexcept {
    if (n < 3) return true;
    const double step = (t[n - 1] - t[0]) / static_cast<double>(n - 1);
    const double slack = 1e-6 * step;
    for (std::size_t i = 1; i + 1 < n; ++i)
        if (std::fabs(t[i] - (t[0] + static_cast<double>(i) * step)) > slack) return false;
    return true;
}

Instantaneous::Instantaneous(const double *t, std::size_t n, int method)
    : t_(t),
      n_(n),
      method_(method),
      even_(evenly_spaced(t, n)),
      step_(n > 1 ? (t[n - 1] - t[0]) / static_cast<double>(n - 1) : 1.0),
      steps_(n > 1 ? n - 1 : 1) {
    // The spline buffers are sized for uneven instants only, so resample must not be called when
    // even_ is set.
    if (even_) return;
    grid_.resize(n);
    const double step = (t[n - 1] - t[0]) / static_cast<double>(n - 1);
    for (std::size_t i = 0; i < n; ++i) grid_[i] = t[0] + static_cast<double>(i) * step;
    // Set exactly, so that rounding cannot put the last grid point beyond the last knot.
    grid_[n - 1] = t[n - 1];
    samples_.resize(n);
    amplitude_.resize(n);
    frequency_.resize(n);
    d2_.resize(n);
    sweep_.resize(n);
}

void Instantaneous::resample(const double *knots, const double *values, const double *at, double *out) {
    const int count = static_cast<int>(n_);
    interpolation(out, knots, values, count, at, count, d2_.data(), sweep_.data());
}

void Instantaneous::rate_on_t(const double *steps, double *rate, int threads) {
    if (even_)
        over_blocks(n_, threads, [&](std::size_t begin, std::size_t end) {
            phase_rate_even(step_, steps, n_, begin, end, rate);
        });
    else
        phase_rate(t_, steps, n_, rate);
}

void Instantaneous::from_phase(const double *re, const double *im, double *amplitude, double *frequency,
                               int threads) {
    const std::size_t n = n_;
    double *steps = steps_.data();
    over_blocks(n, threads, [&](std::size_t begin, std::size_t end) {
        if (amplitude != nullptr)
            for (std::size_t j = begin; j < end; ++j) amplitude[j] = modulus(re[j], im[j]);
        // There are n - 1 steps between n samples, so the last block stops one short.
        phase_steps(re, im, 1, begin, end < n ? end : n - 1, steps);
    });
    // This is a separate pass because the rate at a block's first sample reads the last step of
    // the block before; in a single pass that step might not be written yet.
    over_blocks(n, threads, [&](std::size_t begin, std::size_t end) {
        phase_rate_even(step_, steps, n, begin, end, frequency);
    });
}

// What a method needs is made at its first row and kept for later ones. method_ must be one of the
// four known values: the default branch uses plan_, which is made for the two transform methods
// only.
void Instantaneous::real_row(const double *x, double *amplitude, double *frequency, int threads) {
    const std::size_t n = n_;
    const bool transform = method_ == EMD_HHT_HILBERT || method_ == EMD_HHT_NHT;
    if (transform && !plan_) {
        plan_ = std::make_unique<FftPlan>(n);
        half_.resize(n / 2 + 1);
    }
    if (method_ != EMD_HHT_ZC) hilbert_.resize(n);
    if (method_ != EMD_HHT_HILBERT && !envelope_) {
        envelope_ = std::make_unique<EmpiricalEnvelope>(n);
        carrier_.resize(n);
    }
    if (method_ == EMD_HHT_ZC && !crossings_) crossings_ = std::make_unique<ZeroCrossingFrequency>(n);

    const double *even_x = x;
    double *amp = amplitude, *freq = frequency;
    // Uneven rows are worked on in the object's own buffers, while even ones write straight to the
    // caller's arrays.
    if (!even_) {
        resample(t_, x, grid_.data(), samples_.data());
        even_x = samples_.data();
        amp = amplitude_.data();
        freq = frequency_.data();
    }
    // On the even instants, T's own or the grid over its span.
    switch (method_) {
    case EMD_HHT_NHT:
        envelope_->split(even_x, carrier_.data(), amp);
        analytic_signal(*plan_, carrier_.data(), hilbert_.data(), half_);
        from_phase(carrier_.data(), hilbert_.data(), nullptr, freq, threads);
        break;
    case EMD_HHT_DQ: {
        envelope_->split(even_x, carrier_.data(), amp);
        const double *c = carrier_.data();
        double *q = hilbert_.data();
        over_blocks(n, threads, [&](std::size_t begin, std::size_t end) { direct_quadrature(c, n, begin, end, q); });
        from_phase(c, q, nullptr, freq, threads);
        break;
    }
    case EMD_HHT_ZC:
        envelope_->split(even_x, carrier_.data(), amp);
        // The frequency comes from the samples, not from the carrier; split is called here for the
        // amplitude alone.
        crossings_->run(even_x, step_, freq);
        break;
    default:
        analytic_signal(*plan_, even_x, hilbert_.data(), half_);
        from_phase(even_x, hilbert_.data(), amp, freq, threads);
        break;
    }
    if (!even_) {
        resample(grid_.data(), amp, t_, amplitude);
        resample(grid_.data(), freq, t_, frequency);
    }
}

// No grid is needed here: the steps come from the samples as they stand, and rate_on_t allows for
// uneven instants. Real and imaginary parts alternate in z, hence the stride of 2.
void Instantaneous::complex_row(const double *z, double *amplitude, double *frequency, int threads) {
    const std::size_t n = n_;
    double *steps = steps_.data();
    over_blocks(n, threads, [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j) amplitude[j] = modulus(z[2 * j], z[2 * j + 1]);
        phase_steps(z, z + 1, 2, begin, end < n ? end : n - 1, steps);
    });
    rate_on_t(steps, frequency, threads);
}

}  // namespace emd::detail
