// The picture of a decomposition, drawn with cairo: the signal on top, each
// IMF below it, the residue last, all over one time axis; a complex signal
// gets a column for the real parts and one for the imaginary parts.
#ifndef EMD_TOOL_PLOT_H
#define EMD_TOOL_PLOT_H

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "decompose.h"
#include "signal.h"
#include "summary.h"

namespace emd::tool {

enum class PictureFormat { png, svg };

// From the file name's ending (.png or .svg, any case).
std::optional<PictureFormat> picture_format(const std::string &path);

struct PlotError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the user names in both pictures (--title, --time-unit, --unit);
// empty: the tool's own words.
struct PictureLabels {
    std::string title;      // the picture's heading
    std::string time_unit;  // T's unit: the time axis "t (UNIT)", frequencies per UNIT (Hz for s)
    std::string unit;       // the signal's unit, beside its name and the amplitudes
};

// The time axis' label: the signal's own, or "t (UNIT)".
std::string time_axis_label(const Signal &signal, const PictureLabels &labels);

// Writes the picture to out; PlotError when cairo fails.
void draw_picture(std::FILE *out, PictureFormat format, const Signal &signal, const Decomposition &d,
                  const Summary &summary, const PictureLabels &labels = {});

// The picture of a multivariate decomposition: one row of panels for the
// signal, each IMF and the residue, one column per group of channels (at
// most four groups of consecutive channels, those of a group drawn over
// each other in colours of their own).
void draw_channels_picture(std::FILE *out, PictureFormat format, const Signal &signal, const Decomposition &d);

}  // namespace emd::tool

#endif  // EMD_TOOL_PLOT_H
