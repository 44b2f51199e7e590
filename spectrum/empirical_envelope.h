// The empirical envelope of an oscillation and the carrier it leaves: the
// normalisation that the normalised Hilbert transform, direct quadrature
// and the zero-crossing amplitude share.
#ifndef EMD_SPECTRUM_EMPIRICAL_ENVELOPE_H
#define EMD_SPECTRUM_EMPIRICAL_ENVELOPE_H

#include <cstddef>
#include <vector>

namespace emd::detail {

// Made for n evenly spaced samples, reused row after row. One per thread.
//
// Each pass draws a natural cubic spline through the maxima of |c| (each
// moved to the vertex of the parabola through it and its two neighbours,
// so that the spline follows the wave's crests rather than the samples
// nearest them), held level from the outer maxima to both ends, and
// divides c by it. A spline can dip below |c| between two maxima of very
// different heights, which leaves the carrier above 1 there; the passes go
// on until it is at most 1, and after the last allowed pass whatever still
// exceeds 1 is cut to 1 (with the envelope raised to match), so that
// c = cos(phase) always has a real quadrature.
class EmpiricalEnvelope {
public:
    // May throw std::bad_alloc.
    explicit EmpiricalEnvelope(std::size_t n);

    // x: n samples. OUT: carrier with |carrier| <= 1 and envelope >= 0, n
    // each, carrier * envelope = x to rounding. A row of zeros gives a zero
    // carrier and envelope.
    void split(const double *x, double *carrier, double *envelope);

    static constexpr int kMostPasses = 8;

private:
    // One pass over c: false when c was already within [-1, 1].
    bool divide(double *c, double *envelope);

    std::size_t n_;
    std::vector<double> index_;          // 0, 1, ..., n - 1: the spline's abscissae
    std::vector<double> knot_t_, knot_v_, d2_, sweep_;
    std::vector<double> pass_;           // one pass's envelope
};

}  // namespace emd::detail

#endif  // EMD_SPECTRUM_EMPIRICAL_ENVELOPE_H
