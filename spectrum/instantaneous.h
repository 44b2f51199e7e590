// Instantaneous amplitude and frequency of one IMF on its instants T.
//
// A complex IMF is its own analytic signal: amplitude |z|, phase arg z
// unwrapped, frequency the phase's derivative against T over 2 pi, signed
// (counter-clockwise turning is positive). A real IMF x gets a phase by
// one of the methods of emd_hht_method first (the analytic signal of x or
// of its normalised carrier, the carrier's direct quadrature) or its
// frequency from its zero crossings; all of them work on evenly spaced
// samples: on an uneven T, x is resampled by the natural cubic spline onto
// n even instants over T's span, and amplitude and frequency are taken
// back to T's instants by the same spline.
//
// The passes over the samples (modulus, quadrature, phase steps, their
// derivative) run on `threads` threads in blocks fixed by n; each sample's
// value depends on its neighbours alone, so the bits do not depend on the
// count.
#ifndef EMD_SPECTRUM_INSTANTANEOUS_H
#define EMD_SPECTRUM_INSTANTANEOUS_H

#include <cstddef>
#include <memory>
#include <vector>

#include "spectrum/empirical_envelope.h"
#include "spectrum/fft.h"
#include "spectrum/zero_crossings.h"

namespace emd::detail {

// The turn from each sample to the next, arg(z[j + 1] conj(z[j])) in
// [-pi, pi], for begin <= j < end <= n - 1: the steps of the unwrapped
// phase, taken without forming the phase itself (whose size would grow
// with the signal and eat the digits of its differences). OUT: steps[j].
void phase_steps(const double *re, const double *im, std::size_t re_im_stride, std::size_t begin,
                 std::size_t end, double *steps) noexcept;

// The phase's derivative on the instants t from its steps, at every
// instant, divided by 2 pi (radians per unit of T to cycles per unit of
// T): the derivative of the parabola through three neighbours, the centred
// one inside and the one-sided one at both ends, exact for quadratics on
// any spacing. Two instants give their slope at both; one gives 0.
void phase_rate(const double *t, const double *steps, std::size_t n, double *rate) noexcept;

// The same on n instants spaced by `step` (no division per sample), for
// the instants begin <= i < end <= n.
void phase_rate_even(double step, const double *steps, std::size_t n, std::size_t begin, std::size_t end,
                     double *rate) noexcept;

// |z| without hypot's cost, and without overflow or underflow either.
double modulus(double re, double im) noexcept;

// True when t's spacing is even to within a millionth of a step.
bool evenly_spaced(const double *t, std::size_t n) noexcept;

// The arrays of one IMF's amplitude and frequency, made for n samples and
// reused row after row. One per thread.
class Instantaneous {
public:
    // t: n strictly increasing instants, kept by address; method: an
    // emd_hht_method, for real rows. May throw std::bad_alloc.
    Instantaneous(const double *t, std::size_t n, int method);

    // x: n real samples. OUT: amplitude, frequency (n each).
    void real_row(const double *x, double *amplitude, double *frequency, int threads);
    // z: n (re, im) pairs. OUT: amplitude, frequency (n each).
    void complex_row(const double *z, double *amplitude, double *frequency, int threads);

private:
    // Natural cubic spline through (knots, values), evaluated at `at`; all n long.
    void resample(const double *knots, const double *values, const double *at, double *out);

    // The phase's derivative on T (even: by its mean step).
    void rate_on_t(const double *steps, double *rate, int threads);

    // amplitude (when asked) and frequency on the even instants of the
    // phase of re + i im.
    void from_phase(const double *re, const double *im, double *amplitude, double *frequency, int threads);

    const double *t_;
    std::size_t n_;
    int method_;
    bool even_;
    double step_;                     // T's mean step
    std::unique_ptr<FftPlan> plan_;   // real rows only, made on first use
    std::vector<double> grid_;        // uneven T: the even instants over its span
    std::vector<double> samples_;     // uneven T: the row on the grid, then one result on it
    std::vector<double> amplitude_, frequency_;  // uneven T: the results on the grid
    std::vector<double> d2_, sweep_;  // spline scratch
    std::vector<double> hilbert_;     // real rows: the imaginary part of the analytic signal, or the quadrature
    std::vector<double> carrier_;     // real rows but by the transform of x itself: the normalised carrier
    std::unique_ptr<EmpiricalEnvelope> envelope_;
    std::unique_ptr<ZeroCrossingFrequency> crossings_;
    std::vector<Complex> half_;       // real rows: the transform's bins 0 .. n / 2
    std::vector<double> steps_;
};

}  // namespace emd::detail

#endif  // EMD_SPECTRUM_INSTANTANEOUS_H
