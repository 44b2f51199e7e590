// The picture of a decomposition's Hilbert spectrum, drawn with cairo: time
// across, frequency up, the IMFs' instantaneous amplitude as colour on a
// decibel scale below the largest cell, with a colour bar; a complex signal
// gets both signs of frequency about a zero line (counter-clockwise turning
// above it, clockwise below). A decibel scale keeps a weak component as
// visible as a strong one: on a linear one the strongest row takes the
// whole scale and a component of a third its amplitude is a pale line.
#ifndef EMD_TOOL_SPECTRUM_PLOT_H
#define EMD_TOOL_SPECTRUM_PLOT_H

#include <cstdio>
#include <optional>

#include "decompose.h"
#include "instantaneous.h"
#include "plot.h"
#include "signal.h"

namespace emd::tool {

// The frequency axis shows what the IMFs carry: up to a little above the
// frequency that all but the strongest half percent of the samples (of
// those with a twentieth of the largest amplitude or more) stay below, at
// most half the sampling rate. OUT: fmin, fmax (fmin = -fmax for a complex
// signal, else 0).
void spectrum_frequency_range(const Signal &signal, const Instantaneous &hht, bool complex, double &fmin,
                              double &fmax);

// The bottom of a logarithmic frequency axis: a little below the frequency
// that all but the weakest half percent of those samples stay above, and
// at least fmax / 1000.
double spectrum_lowest_frequency(const Instantaneous &hht, double fmax);

// How the spectrum is drawn (--if-method, --fmin, --fmax, --nb-freq,
// --log-frequency, --db-range).
struct SpectrumView {
    int method = 0;                 // an emd_hht_method
    std::optional<double> fmin, fmax;  // each chosen when absent
    int nb_freq = 0;                // frequency bins; 0: one per four pixels
    bool log_frequency = false;
    double db_range = 40;           // the colour scale's floor, in dB below the largest cell
};

// Writes the picture to out; PlotError when cairo or the spectrum fails.
void draw_spectrum(std::FILE *out, PictureFormat format, const Signal &signal, const Decomposition &d,
                   const Instantaneous &hht, const SpectrumView &view = {}, const PictureLabels &labels = {});

}  // namespace emd::tool

#endif  // EMD_TOOL_SPECTRUM_PLOT_H
