// The picture of a decomposition's Hilbert spectrum, drawn with cairo: time
// across, frequency up, the IMFs' instantaneous amplitude as colour, with a
// colour bar; a complex signal gets both signs of frequency about a zero
// line (counter-clockwise turning above it, clockwise below).
#ifndef EMD_TOOL_SPECTRUM_PLOT_H
#define EMD_TOOL_SPECTRUM_PLOT_H

#include <cstdio>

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

// Writes the picture to out; PlotError when cairo or the spectrum fails.
void draw_spectrum(std::FILE *out, PictureFormat format, const Signal &signal, const Decomposition &d,
                   const Instantaneous &hht);

}  // namespace emd::tool

#endif  // EMD_TOOL_SPECTRUM_PLOT_H
