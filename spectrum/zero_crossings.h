// The zero-crossing frequency: a robust check on the transforms, with no
// assumption about the wave's shape within a quarter period.
#ifndef EMD_SPECTRUM_ZERO_CROSSINGS_H
#define EMD_SPECTRUM_ZERO_CROSSINGS_H

#include <cstddef>
#include <vector>

namespace emd::detail {

// Made for n evenly spaced samples, reused row after row. One per thread.
class ZeroCrossingFrequency {
public:
    // May throw std::bad_alloc.
    explicit ZeroCrossingFrequency(std::size_t n);

    // x: n samples `step` apart. OUT: frequency, n values in cycles per unit
    // of the step. The zero crossings (by linear interpolation) and the
    // extrema (at the vertex of the parabola through three samples) follow
    // each other a quarter period apart in an IMF: each interval between
    // two of them gives 1 / (4 interval) at its middle, joined by straight
    // lines and held level before the first middle and after the last. A
    // row with fewer than two such points has frequency 0.
    void run(const double *x, double step, double *frequency);

private:
    std::size_t n_;
    std::vector<double> points_;     // crossings and extrema, in sample units, increasing
    std::vector<double> at_, rate_;  // the intervals' middles and their frequencies
};

}  // namespace emd::detail

#endif  // EMD_SPECTRUM_ZERO_CROSSINGS_H
