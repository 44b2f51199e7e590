/*
 * Sums rows of amplitude and frequency samples into a grid of nf frequency bins by nt time bins.
 * The grid's edges and bin counts must be set before anything is binned, because the lookups, the
 * centres and the accumulation all derive their bins from them. Cells are stored one frequency bin
 * after another, nt to a bin, and the marginal sums over time by that same layout.
 */
#include "spectrum/spectrum_grid.h"

#include <cmath>

namespace emd::detail {

namespace {

// The bin of u in [0, 1] among count, the top edge in the last bin; -1 outside.
int bin_of(double u, int count) noexcept {
    // Written as a negated range test so that NaN is refused too, before the cast to int.
    if (!(u >= 0.0 && u <= 1.0)) return -1;
    const int k = static_cast<int>(u * count);
    // u = 1 with count = 10 gives k = 10, which is brought back to 9.
    return k < count ? k : count - 1;
}

double mean_step(const double *t, std::size_t n) noexcept {
    return n > 1 ? (t[n - 1] - t[0]) / static_cast<double>(n - 1) : 1.0;
}

}  // namespace

int SpectrumGrid::time_bin(double tau) const noexcept {
    const double u = (tau - t_low) / (t_high - t_low);
    // Times are clamped to the end bins rather than refused, so the result is a valid index; NaN
    // lands in bin 0.
    if (!(u > 0.0)) return 0;
    const int k = u < 1.0 ? static_cast<int>(u * nt) : nt - 1;
    return k < nt ? k : nt - 1;
}

int SpectrumGrid::frequency_bin(double f) const noexcept {
    if (log_frequency) {
        if (!(f > 0.0)) return -1;
        return bin_of(std::log(f / f_low) / std::log(f_high / f_low), nf);
    }
    return bin_of((f - f_low) / (f_high - f_low), nf);
}

double SpectrumGrid::time_centre(int k) const noexcept {
    return t_low + (k + 0.5) * ((t_high - t_low) / nt);
}

double SpectrumGrid::frequency_centre(int k) const noexcept {
    const double u = (k + 0.5) / nf;
    if (log_frequency) return f_low * std::pow(f_high / f_low, u);
    return f_low + u * (f_high - f_low);
}

void choose_time_bins(const double *t, std::size_t n, int nt, SpectrumGrid &grid) noexcept {
    const double step = mean_step(t, n);
    grid.t_low = t[0] - 0.5 * step;
    // Half a step of margin centres evenly spaced samples in their bins: t = 0, 1, 2, 3 with nt =
    // 4 gives edges -0.5 and 3.5.
    grid.t_high = t[n - 1] + 0.5 * step;
    if (nt <= 0) nt = n < static_cast<std::size_t>(kMostDefaultTimeBins) ? static_cast<int>(n) : kMostDefaultTimeBins;
    grid.nt = nt;
}

void choose_frequency_range(const double *t, std::size_t n, const double *amplitude,
                            const double *frequency, std::size_t values, bool complex_rows,
                            SpectrumGrid &grid) noexcept {
    const double nyquist = 0.5 / mean_step(t, n);
    grid.f_high = nyquist;
    // log_frequency is read here, so it must be set before the call.
    if (!grid.log_frequency) {
        grid.f_low = complex_rows ? -nyquist : 0.0;
        return;
    }
    // Without this floor, one frequency close to zero would stretch the logarithmic axis over many
    // empty decades.
    const double floor = 1e-6 * nyquist;
    double lowest = nyquist;
    for (std::size_t j = 0; j < values; ++j) {
        const double f = frequency[j];
        if (amplitude[j] > 0.0 && f >= floor && f < lowest) lowest = f;
    }
    // With no usable frequency below f_high, a fixed fraction keeps f_low under it, so the
    // logarithm of their ratio is not zero.
    grid.f_low = lowest < nyquist ? lowest : 1e-3 * nyquist;
}

void accumulate_spectrum(const SpectrumGrid &grid, const double *t, std::size_t n, const double *amplitude,
                         const double *frequency, int rows, bool energy, double *values) noexcept {
    const std::size_t cells = static_cast<std::size_t>(grid.nf) * static_cast<std::size_t>(grid.nt);
    for (std::size_t c = 0; c < cells; ++c) values[c] = 0.0;
    for (int r = 0; r < rows; ++r) {
        const double *a = amplitude + static_cast<std::size_t>(r) * n;
        const double *f = frequency + static_cast<std::size_t>(r) * n;
        for (std::size_t j = 0; j < n; ++j) {
            const int fb = grid.frequency_bin(f[j]);
            // One infinite or NaN amplitude would spoil its cell's whole sum.
            if (fb < 0 || !std::isfinite(a[j])) continue;
            const int tb = grid.time_bin(t[j]);
            values[static_cast<std::size_t>(fb) * static_cast<std::size_t>(grid.nt) + static_cast<std::size_t>(tb)] +=
                energy ? a[j] * a[j] : a[j];
        }
    }
}

void marginal_spectrum(const SpectrumGrid &grid, const double *values, double *marginal) noexcept {
    for (int k = 0; k < grid.nf; ++k) {
        const double *row = values + static_cast<std::size_t>(k) * static_cast<std::size_t>(grid.nt);
        double sum = 0.0;
        for (int j = 0; j < grid.nt; ++j) sum += row[j];
        marginal[k] = sum;
    }
}

}  // namespace emd::detail
