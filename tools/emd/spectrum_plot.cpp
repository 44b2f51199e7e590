/*
 * Draws a time-frequency picture of a decomposition's rows. The frequency range is settled first,
 * from the instantaneous values and then the caller's limits, because the engine computes its
 * cells over that range. The cell sums become mean amplitudes, are placed on a decibel scale below
 * the largest one, and are painted as a small image stretched over the plot. Axes, zero line and
 * cells are all positioned by the ranges in the engine's result, and the colour bar shares the
 * cells' colour function.
 */
#include "spectrum_plot.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emd.h"
#include "drawing.h"
#include "text.h"

namespace emd::tool {

namespace {

using namespace drawing;

// Layout, in pixels (points for SVG).
constexpr int plot_width = 1120;
constexpr int plot_height = 560;
constexpr double left_margin = 110;
constexpr double top_margin = 60;
// Has to hold the tick numbers 19 below the plot and the axis label 44 below it.
constexpr double bottom_margin = 72;
constexpr double bar_gap = 28;
constexpr double bar_width = 22;
// Holds the colour bar's ticks and numbers, and the turned label centred 78 to the right of the
// bar.
constexpr double right_margin = 110;
constexpr int frequency_pixels_per_bin = 4;

constexpr Colour zero_colour{0.45, 0.45, 0.45};

// White for nothing, through yellow, orange and red to a dark purple for
// the largest amplitude: a faint component stays visible on white.
Colour colour_of(double u) {
    static const struct {
        double at;
        Colour c;
    } stops[] = {{0.0, {1.0, 1.0, 1.0}},     {0.12, {0.99, 0.93, 0.62}}, {0.35, {0.98, 0.62, 0.22}},
                 {0.6, {0.86, 0.26, 0.15}},  {0.82, {0.52, 0.06, 0.30}}, {1.0, {0.16, 0.02, 0.22}}};
    u = std::clamp(u, 0.0, 1.0);
    // Finds the first stop at or above u and mixes it with the one before: 0.475 lies halfway
    // between 0.35 and 0.6 and gives (0.92, 0.44, 0.185).
    for (size_t k = 1; k < sizeof stops / sizeof stops[0]; ++k) {
        if (u <= stops[k].at) {
            const double w = (u - stops[k - 1].at) / (stops[k].at - stops[k - 1].at);
            const Colour &a = stops[k - 1].c, &b = stops[k].c;
            return {a.r + w * (b.r - a.r), a.g + w * (b.g - a.g), a.b + w * (b.b - a.b)};
        }
    }
    // After the clamp only a NaN gets this far, since it fails each comparison.
    return stops[sizeof stops / sizeof stops[0] - 1].c;
}



// Text turned a quarter to the left, centred on (x, y).
void show_vertical(cairo_t *cr, double x, double y, const std::string &text) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Cairo's y axis points down, so positive angles turn clockwise and the minus sign makes the
    // text read upwards.
    cairo_rotate(cr, -M_PI / 2);
    show_text(cr, 0, 0, text, 0.5);
    cairo_restore(cr);
}

// The user's unit wins over the signal's own label: "ms" gives "frequency (cycles per ms)".
// Without one, a label ending in "(s)" gives Hz, "sample" gives cycles per sample, and another
// label is quoted as it is.
std::string frequency_label(const Signal &signal, const PictureLabels &labels) {
    if (!labels.time_unit.empty())
        return labels.time_unit == "s" ? "frequency (Hz)" : "frequency (cycles per " + labels.time_unit + ")";
    const std::string &time_label = signal.time_label;
    // The size test must come first: for a shorter label size() - 3 would wrap around and
    // compare() would throw.
    if (time_label.size() >= 3 && time_label.compare(time_label.size() - 3, 3, "(s)") == 0) return "frequency (Hz)";
    if (time_label == "sample") return "frequency (cycles per sample)";
    return "frequency (cycles per unit of " + time_label + ")";
}

// The colour scale's place of a cell's mean amplitude v: 1 at the largest
// (top), 0 at db_range below it and under.
double decibel_place(double v, double top, double db_range) {
    // Written as a negation so that a NaN also lands at 0; it also keeps the logarithm and the
    // division away from 0.
    if (!(v > 0) || !(top > 0)) return 0.0;
    // With a range of 40 dB, a tenth of top is -20 dB and lands at 0.5; a hundredth is -40 dB and
    // lands at 0, as does anything weaker.
    return std::max(0.0, 1.0 + 20.0 * std::log10(v / top) / db_range);
}

// Round ticks of a logarithmic axis: 1, 2 and 5 times the powers of ten in
// [lo, hi], thinned to 1 per decade when the range is wide.
std::vector<double> log_ticks(double lo, double hi) {
    // lo must be above 0: otherwise the first decade is not a positive number that multiplying by
    // ten could move on. From 0.03 to 2 the decades start at 0.01 and the ticks are 0.05, 0.1,
    // 0.2, 0.5, 1 and 2.
    std::vector<double> out;
    const bool wide = hi / lo > 1e3;
    for (double decade = std::pow(10.0, std::floor(std::log10(lo))); decade <= hi; decade *= 10.0)
        for (const double m : {1.0, 2.0, 5.0}) {
            if (wide && m != 1.0) continue;
            const double v = m * decade;
            // The small tolerance keeps a tick that sits right on an end of the axis, where
            // rounding in the repeated multiplication could push it just outside.
            if (v >= lo * (1 - 1e-9) && v <= hi * (1 + 1e-9)) out.push_back(v);
        }
    return out;
}

// Two steps, because the struct itself comes from new in draw_spectrum: the engine releases what
// it put into it, then delete removes the struct.
struct SpectrumDeleter {
    void operator()(emd_spectrum *s) const {
        emd_spectrum_free(s);
        delete s;
    }
};


// The spectrum as an image of one pixel per cell, the lowest frequency at
// the bottom; values are mean amplitudes over the samples of a time bin.
std::unique_ptr<cairo_surface_t, SurfaceDeleter> spectrum_image(const emd_spectrum &s, double per_bin,
                                                                double top, double db_range) {
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> image(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.nb_time_bins, s.nb_freq_bins));
    check(cairo_surface_status(image.get()));
    // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards;
    // without them it may work with stale contents.
    cairo_surface_flush(image.get());
    unsigned char *data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    for (int k = 0; k < s.nb_freq_bins; ++k) {
        // Image rows run downwards while bins run upwards: of 140 bins, bin 0 goes to row 139. The
        // stride is in bytes and may exceed the row's pixels, so the offset is taken on the byte
        // pointer before the cast.
        auto *row = reinterpret_cast<std::uint32_t *>(data + static_cast<size_t>(s.nb_freq_bins - 1 - k) * stride);
        for (int j = 0; j < s.nb_time_bins; ++j) {
            const double v = s.values[static_cast<size_t>(k) * s.nb_time_bins + j] / per_bin;
            const Colour c = colour_of(decibel_place(v, top, db_range));
            const auto byte = [](double x) { return static_cast<std::uint32_t>(std::lround(x * 255.0)); };
            // An RGB24 pixel is a native-endian 32-bit word with red in bits 16 to 23, so shifting
            // works for either byte order.
            row[j] = (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
        }
    }
    cairo_surface_mark_dirty(image.get());
    return image;
}

}  // namespace

namespace {

// |f| of the samples that carry a twentieth of the largest amplitude or
// more (only the positive ones when asked).
std::vector<double> carried_frequencies(const Instantaneous &hht, bool positive_only) {
    // The threshold needs the largest finite amplitude over all the rows, hence a pass of its own.
    // Weak samples are left out because their frequency is mostly noise and would stretch the
    // axis.
    double strongest = 0.0;
    for (const auto &row : hht.amplitude)
        for (const double a : row)
            if (std::isfinite(a)) strongest = std::max(strongest, a);
    std::vector<double> carried;
    for (size_t r = 0; r < hht.amplitude.size(); ++r)
        for (size_t j = 0; j < hht.amplitude[r].size(); ++j) {
            const double f = std::fabs(hht.frequency[r][j]);
            if (hht.amplitude[r][j] >= 0.05 * strongest && std::isfinite(f) && (!positive_only || f > 0))
                carried.push_back(f);
        }
    return carried;
}

// The value at the share `at` of the sorted values (which it reorders).
double share_of(std::vector<double> &values, double at) {
    // The values must not be empty, or size() - 1 wraps around; both callers test for that. The
    // index is rounded down: of 101 values, 0.995 picks index 99 and 0.005 index 0. nth_element
    // puts that one value in place without a full sort.
    const size_t k = static_cast<size_t>(at * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

}  // namespace

void spectrum_frequency_range(const Signal &signal, const Instantaneous &hht, bool complex, double &fmin,
                              double &fmax) {
    const size_t n = signal.size();
    // Half the mean sampling rate, so uneven instants work too: 1001 samples over 10 s give 50. A
    // single sample has no duration to divide by and gets 0.5.
    const double nyquist = n > 1 ? 0.5 * static_cast<double>(n - 1) / (signal.t.back() - signal.t.front()) : 0.5;
    std::vector<double> carried = carried_frequencies(hht, false);
    fmax = nyquist;
    if (!carried.empty()) {
        const double high = 1.2 * share_of(carried, 0.995);
        // With a limit of 50, a share value of 10 gives fmax 12, while 45 would give 54 and leaves
        // it at 50. A high of 0 is refused, as the axis would have no height.
        if (high > 0 && high < nyquist) fmax = high;
    }
    fmin = complex ? -fmax : 0.0;
}

double spectrum_lowest_frequency(const Instantaneous &hht, double fmax) {
    std::vector<double> carried = carried_frequencies(hht, true);
    double low = fmax / 1000;
    if (!carried.empty()) low = std::max(low, share_of(carried, 0.005) / 1.2);
    // For fmax 50 and a share value of 0.6 the bottom is 0.5. The cap at fmax / 2 matters when the
    // user's fmax lies below the carried frequencies: the axis still spans a factor of two.
    return std::min(low, fmax / 2);
}

void draw_spectrum(std::FILE *out, PictureFormat format, const Signal &signal, const Decomposition &d,
                   const Instantaneous &hht, const SpectrumView &view, const PictureLabels &labels) {
    const bool complex = !d.im.empty();
    const size_t n = signal.size();
    double fmin = 0, fmax = 0;
    spectrum_frequency_range(signal, hht, complex, fmin, fmax);
    // The order matters: the user's fmax goes in before the logarithmic bottom is derived from it,
    // and the user's fmin then replaces any derived one. A complex signal without its own fmin on
    // a linear axis is mirrored about 0 again, since fmax may have changed.
    if (view.fmax) fmax = *view.fmax;
    if (view.log_frequency) fmin = spectrum_lowest_frequency(hht, fmax);
    if (view.fmin) fmin = *view.fmin;
    if (!view.fmin && complex && !view.log_frequency) fmin = -fmax;
    if (!view.fmax && view.fmin && !(fmin < fmax))
        throw PlotError("cannot draw: --fmin is not below the frequencies the IMFs carry; give --fmax too");

    // The rows as the engine takes them: row-major, (re, im) pairs when complex.
    std::vector<double> rows;
    for (size_t r = 0; r < d.re.size(); ++r)
        for (size_t j = 0; j < n; ++j) {
            rows.push_back(d.re[r][j]);
            if (complex) rows.push_back(d.im[r][j]);
        }
    emd_spectrum_options options;
    emd_spectrum_options_init(&options);
    // At most one bin per pixel across; a shorter signal gets one per sample.
    options.nb_time_bins = static_cast<int>(std::min<size_t>(n, plot_width));
    options.nb_freq_bins = view.nb_freq > 0 ? view.nb_freq : plot_height / frequency_pixels_per_bin;
    options.fmin = fmin;
    options.fmax = fmax;
    options.log_frequency = view.log_frequency ? 1 : 0;
    options.hht.method = view.method;
    std::unique_ptr<emd_spectrum, SpectrumDeleter> spectrum(new emd_spectrum{});
    if (emd_hilbert_spectrum(signal.t.data(), rows.data(), n, static_cast<int>(d.re.size()), complex ? 1 : 0,
                             &options, spectrum.get()) != EMD_OK)
        throw PlotError("cannot draw: the Hilbert spectrum could not be computed");
    const emd_spectrum &s = *spectrum;
    // The mean count of samples in a time bin: 5600 samples in 1120 bins give 5, and dividing by
    // it turns a cell's sum into a mean amplitude.
    const double per_bin = static_cast<double>(n) / s.nb_time_bins;
    // The reference for 0 dB. If it stays 0, decibel_place returns 0 for each cell and the plot is
    // white.
    double top = 0.0;
    for (size_t c = 0; c < static_cast<size_t>(s.nb_time_bins) * s.nb_freq_bins; ++c)
        top = std::max(top, s.values[c] / per_bin);

    const double width = left_margin + plot_width + bar_gap + bar_width + right_margin;
    const double height = top_margin + plot_height + bottom_margin;
    Canvas canvas(format == PictureFormat::png, out, width, height);
    cairo_t *cr = canvas.cr();
    set(cr, ink);
    cairo_set_font_size(cr, 17);
    const size_t imfs = d.imf_count();
    show_text(cr, left_margin, 30,
              !labels.title.empty() ? labels.title
                                    : "Hilbert spectrum of " + signal.source + " (" + command_name(d.command) + ", " +
                                          std::to_string(imfs) + (imfs == 1 ? " IMF)" : " IMFs)"),
              0);

    // The cells, scaled onto the plot without smoothing between them.
    const double x0 = left_margin, y0 = top_margin;
    {
        auto image = spectrum_image(s, per_bin, top, view.db_range);
        cairo_save(cr);
        cairo_rectangle(cr, x0, y0, plot_width, plot_height);
        cairo_clip(cr);
        cairo_translate(cr, x0, y0);
        cairo_scale(cr, static_cast<double>(plot_width) / s.nb_time_bins,
                    static_cast<double>(plot_height) / s.nb_freq_bins);
        cairo_set_source_surface(cr, image.get(), 0, 0);
        // The filter belongs to the current source pattern, so it has to be set after the source.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    const auto px = [&](double tv) { return x0 + (tv - s.tmin) / (s.tmax - s.tmin) * plot_width; };
    const auto py = [&](double f) {
        // On an axis from 1 to 100, a frequency of 10 falls halfway down, at 280 of 560. The
        // linear form below puts 12.5 of 0 to 50 at 420.
        if (s.log_frequency) return y0 + std::log(s.fmax / f) / std::log(s.fmax / s.fmin) * plot_height;
        return y0 + (s.fmax - f) / (s.fmax - s.fmin) * plot_height;
    };
    if (complex && s.fmin < 0 && s.fmax > 0) {
        set(cr, zero_colour);
        const double dash[] = {6.0, 4.0};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_line_width(cr, 1);
        // A line one unit wide centred on a half coordinate fills one row of pixels instead of
        // blurring over two.
        cairo_move_to(cr, x0, std::round(py(0.0)) + 0.5);
        cairo_line_to(cr, x0 + plot_width, std::round(py(0.0)) + 0.5);
        cairo_stroke(cr);
        // Back to solid, or the frame and the ticks would be dashed as well.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    set(cr, frame_colour);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, x0 + 0.5, y0 + 0.5, plot_width, plot_height);
    cairo_stroke(cr);

    // Axes: time under the plot, frequency at its left.
    set(cr, ink);
    cairo_set_font_size(cr, 12);
    for (const double tv : ticks(signal.t.front(), signal.t.back(), 10)) {
        const double gx = std::round(px(tv)) + 0.5;
        cairo_move_to(cr, gx, y0 + plot_height);
        cairo_line_to(cr, gx, y0 + plot_height + 5);
        cairo_stroke(cr);
        show_text(cr, gx, y0 + plot_height + 19, short_number(tv, 4), 0.5);
    }
    for (const double f : s.log_frequency ? log_ticks(s.fmin, s.fmax) : ticks(s.fmin, s.fmax, 8)) {
        const double gy = std::round(py(f)) + 0.5;
        cairo_move_to(cr, x0 - 5, gy);
        cairo_line_to(cr, x0, gy);
        cairo_stroke(cr);
        show_text(cr, x0 - 8, gy + 4, short_number(f, 4), 1.0);
    }
    cairo_set_font_size(cr, 13);
    show_text(cr, x0 + plot_width / 2.0, y0 + plot_height + 44, time_axis_label(signal, labels), 0.5);
    show_vertical(cr, 28, y0 + plot_height / 2.0, frequency_label(signal, labels));
    if (complex && s.fmin < 0 && s.fmax > 0) {
        cairo_set_font_size(cr, 11);
        set(cr, zero_colour);
        show_text(cr, x0 + plot_width - 6, py(0.0) - 6, "counter-clockwise", 1.0);
        show_text(cr, x0 + plot_width - 6, py(0.0) + 15, "clockwise", 1.0);
    }

    // The colour bar, from the floor at the bottom to the largest mean amplitude (0 dB).
    const double bx = x0 + plot_width + bar_gap;
    // One strip per pixel, from the bottom up, coloured at its middle. The height is already a
    // place on the decibel scale, so it goes straight to colour_of.
    for (int k = 0; k < plot_height; ++k) {
        const Colour c = colour_of((k + 0.5) / plot_height);
        set(cr, c);
        cairo_rectangle(cr, bx, y0 + plot_height - k - 1, bar_width, 1);
        cairo_fill(cr);
    }
    set(cr, frame_colour);
    cairo_rectangle(cr, bx + 0.5, y0 + 0.5, bar_width, plot_height);
    cairo_stroke(cr);
    set(cr, ink);
    cairo_set_font_size(cr, 12);
    for (const double db : ticks(-view.db_range, 0.0, 6)) {
        // The same mapping as decibel_place: with a range of 40, -10 dB sits at 0.75, which is 420
        // above the bar's foot.
        const double gy = std::round(y0 + plot_height - (1.0 + db / view.db_range) * plot_height) + 0.5;
        cairo_move_to(cr, bx + bar_width, gy);
        cairo_line_to(cr, bx + bar_width + 5, gy);
        cairo_stroke(cr);
        // Replaces a negative zero, which compares equal to 0 but could print as "-0".
        show_text(cr, bx + bar_width + 8, gy + 4, short_number(db == 0 ? 0.0 : db, 3), 0.0);
    }
    cairo_set_font_size(cr, 13);
    const std::string unit = labels.unit.empty() ? "" : " " + labels.unit;
    show_vertical(cr, bx + bar_width + 78, y0 + plot_height / 2.0,
                  "amplitude (dB re " + short_number(top, 3) + unit + ")");

    canvas.finish();
}

}  // namespace emd::tool
