// The Hilbert spectrum: the amplitude (or energy) of every IMF sample
// accumulated on a grid of time bins x frequency bins, and its marginal.
#ifndef EMD_SPECTRUM_SPECTRUM_GRID_H
#define EMD_SPECTRUM_SPECTRUM_GRID_H

#include <cstddef>

namespace emd::detail {

// Time bins when none are asked for: one per sample, at most this many.
constexpr int kMostDefaultTimeBins = 1024;

// The bin edges: nt equal time bins over [t_low, t_high], nf frequency bins
// over [f_low, f_high], equal in frequency or, on a logarithmic axis, in its
// logarithm.
struct SpectrumGrid {
    int nt = 0;
    int nf = 0;
    double t_low = 0, t_high = 0;
    double f_low = 0, f_high = 0;
    bool log_frequency = false;

    // Time bin of instant tau (clamped into the grid).
    int time_bin(double tau) const noexcept;
    // Frequency bin of f, or -1 when f is outside [f_low, f_high] or not a number.
    int frequency_bin(double f) const noexcept;
    double time_centre(int k) const noexcept;
    double frequency_centre(int k) const noexcept;
};

// Time bins centred on the samples of an even T: one sample step wide,
// the first centred on t[0] and the last on t[n - 1], the step being T's
// mean step (1 for a single sample). nt == 0: min(n, 1024) bins.
void choose_time_bins(const double *t, std::size_t n, int nt, SpectrumGrid &grid) noexcept;

// The frequency range when none is given: up to half the mean sampling
// rate; from 0 (real rows) or minus half the rate (complex rows, both
// turning senses) on a linear axis; on a logarithmic axis, from the lowest
// positive frequency carried by a nonzero amplitude, but not below a
// millionth of the top (a thousandth of it when there is none).
void choose_frequency_range(const double *t, std::size_t n, const double *amplitude,
                            const double *frequency, std::size_t values, bool complex_rows,
                            SpectrumGrid &grid) noexcept;

// values: OUT, nf x nt (row-major, lowest frequency first), cleared and
// then summed in a fixed order: row by row, sample by sample. amplitude and
// frequency hold rows x n values on the instants t. energy: add the
// squared amplitude instead.
void accumulate_spectrum(const SpectrumGrid &grid, const double *t, std::size_t n, const double *amplitude,
                         const double *frequency, int rows, bool energy, double *values) noexcept;

// marginal: OUT, nf values, each frequency row of values summed over time.
void marginal_spectrum(const SpectrumGrid &grid, const double *values, double *marginal) noexcept;

}  // namespace emd::detail

#endif  // EMD_SPECTRUM_SPECTRUM_GRID_H
