/*
 * Draws a decomposition as a stack of panels, the signal on top and the decomposition's rows
 * below, over a shared time axis. draw_picture uses one column for a real signal and two for a
 * complex one; draw_channels_picture spreads the channels over up to four columns. Both fix the
 * row height first, since the size of the canvas follows from it, and compute the time ticks once
 * so that grid lines and axis agree. draw_panel then settles the value range and paints grid,
 * curves, frame and labels in that order, leaving each curve to draw_curve. The signal needs at
 * least one sample, as its first and last times are read.
 */
#include "plot.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "drawing.h"
#include "text.h"

namespace emd::tool {

namespace {

using namespace drawing;

// Layout, in pixels (points for SVG).
constexpr double real_column_width = 1120;
// The width of each of the two columns of a complex signal; draw_channels_picture divides twice
// this width among its groups.
constexpr double complex_column_width = 900;
constexpr double column_gap = 90;
constexpr double left_margin = 150;
constexpr double right_margin = 30;
constexpr double top_margin = 70;
constexpr double bottom_margin = 62;
constexpr double row_gap = 12;
constexpr double preferred_row_height = 110;
constexpr double smallest_row_height = 24;
constexpr double largest_picture = 32000;  // cairo's image surfaces stop at 32767

constexpr Colour signal_colour{0.10, 0.10, 0.10};
constexpr Colour imf_colour{0.12, 0.38, 0.71};
constexpr Colour residue_colour{0.80, 0.33, 0.10};
constexpr Colour grid_colour{0.88, 0.88, 0.88};


// Negative zero compares equal to zero, so a tick at -0.0 is passed on as plain 0.0 and gets no
// minus sign.
std::string tick_label(double v) { return short_number(v == 0 ? 0.0 : v, 4); }


struct Range {
    double lo, hi;  // lo < hi, both finite
};

// Values that are not finite are left out of the range and of the curve.
Range value_range(const std::vector<double> &x) {
    // The bounds start crossed and stay so when there is no finite value, which the first return
    // below turns into -1 to 1.
    double lo = INFINITY, hi = -INFINITY;
    for (const double v : x) {
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (lo > hi) return {-1, 1};
    // A flat curve would give a range of no height and a division by zero in the mapping to
    // pixels. It is widened by a tenth of its value, so a constant 5 gets 4.5 to 5.5, and a
    // constant 0 gets -1 to 1.
    if (hi - lo <= 1e-300 * std::max(1.0, std::fabs(hi))) {
        const double pad = lo == 0 ? 1.0 : std::fabs(lo) * 0.1;
        return {lo - pad, hi + pad};
    }
    // Halves keep the arithmetic finite for values near the largest double.
    const double pad = (hi / 2 - lo / 2) * 0.12;
    // The padding is 6 % of the span at each end: 0 to 10 becomes -0.6 to 10.6. Where it would
    // overflow to infinity, the bare range is used.
    const Range padded{lo - pad, hi + pad};
    return std::isfinite(padded.lo) && std::isfinite(padded.hi) ? padded : Range{lo, hi};
}

struct Panel {
    // The top left corner and the size, in the picture's coordinates, where y grows downwards.
    double x, y, w, h;
};

// The curve, one pixel column at a time: with more samples than columns
// each column draws its samples' first, lowest, highest and last values, so
// that no oscillation vanishes between two drawn points.
void draw_curve(cairo_t *cr, const Panel &p, const std::vector<double> &t, const std::vector<double> &x,
                Range range, Colour colour) {
    const size_t n = x.size();
    const double t0 = t.front(), t1 = t.back();
    const double tspan = t1 > t0 ? t1 - t0 : 1;
    // When all times are equal there is no span to divide by, and the curve goes to the middle of
    // the panel.
    auto px = [&](double tv) { return t1 > t0 ? p.x + (tv - t0) / tspan * p.w : p.x + p.w / 2; };
    // The highest value maps to the top edge. For a range of -1 to 1 in a panel at y = 100 and 110
    // high, 0.5 lands at 100 + 0.25 * 110 = 127.5. Halving each term keeps the differences from
    // overflowing.
    auto py = [&](double v) { return p.y + (range.hi / 2 - v / 2) / (range.hi / 2 - range.lo / 2) * p.h; };

    cairo_save(cr);
    // Clipping keeps line width and round joins inside the panel. It lasts until cairo_restore, so
    // every way out of this function must call that.
    cairo_rectangle(cr, p.x, p.y, p.w, p.h);
    cairo_clip(cr);
    set(cr, colour);
    cairo_set_line_width(cr, 1.1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // One sample makes no line, so it is drawn as a dot.
    if (n == 1) {
        if (std::isfinite(x[0])) {
            cairo_arc(cr, px(t[0]), py(x[0]), 2.5, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        cairo_restore(cr);
        return;
    }
    bool started = false;
    size_t i = 0;
    while (i < n) {
        // A gap lifts the pen: the next finite sample starts a new line instead of being joined
        // across the gap.
        if (!std::isfinite(x[i])) {
            started = false;
            ++i;
            continue;
        }
        const double column = std::floor(px(t[i]));
        double lo = x[i], hi = x[i], last = x[i];
        size_t j = i + 1;
        // Gathers the neighbouring samples that fall in the same pixel column, up to a gap.
        // Samples 3, 9, 1, 4 in column 200 are drawn at x = 200.5 as 3, 1, 9, 4, so the vertical
        // stroke covers their full extent and the line enters and leaves at the right heights.
        for (; j < n && std::isfinite(x[j]) && std::floor(px(t[j])) == column; ++j) {
            lo = std::min(lo, x[j]);
            hi = std::max(hi, x[j]);
            last = x[j];
        }
        // A sample alone in its column keeps its exact position, so sparse signals are not shifted
        // to pixel centres.
        const double cx = j - i == 1 ? px(t[i]) : column + 0.5;
        if (!started) {
            cairo_move_to(cr, cx, py(x[i]));
            started = true;
        } else {
            cairo_line_to(cr, cx, py(x[i]));
        }
        if (j - i > 1) {
            cairo_line_to(cr, cx, py(lo));
            cairo_line_to(cr, cx, py(hi));
            cairo_line_to(cr, cx, py(last));
        }
        // j is at least i + 1, so the loop always moves on.
        i = j;
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The panel of curves xs (one colour each) on one value range.
void draw_panel(cairo_t *cr, const Panel &p, const std::vector<double> &t,
                const std::vector<const std::vector<double> *> &xs, const std::vector<Colour> &colours,
                const std::vector<double> &time_ticks, bool label_values) {
    // The union of the curves' ranges, so that curves in one panel can be compared by height. It
    // starts crossed, hence xs must not be empty.
    Range range{INFINITY, -INFINITY};
    for (const auto *x : xs) {
        const Range r = value_range(*x);
        range = Range{std::min(range.lo, r.lo), std::max(range.hi, r.hi)};
    }
    const double t0 = t.front(), t1 = t.back();
    // The same mapping as in draw_curve; the two must change together, or the grid and labels no
    // longer match the curves.
    auto py = [&](double v) { return p.y + (range.hi / 2 - v / 2) / (range.hi / 2 - range.lo / 2) * p.h; };

    cairo_set_line_width(cr, 1);
    set(cr, grid_colour);
    // A line one pixel wide is sharp only when centred on a half coordinate, hence the rounding
    // plus 0.5 here and for the frame.
    for (const double tv : time_ticks) {
        const double gx = std::round(p.x + (tv - t0) / (t1 - t0) * p.w) + 0.5;
        cairo_move_to(cr, gx, p.y);
        cairo_line_to(cr, gx, p.y + p.h);
    }
    const auto value_ticks = ticks(range.lo, range.hi, 4);
    for (const double v : value_ticks) {
        const double gy = std::round(py(v)) + 0.5;
        cairo_move_to(cr, p.x, gy);
        cairo_line_to(cr, p.x + p.w, gy);
    }
    // Stroked before the curves, so that the grid lies beneath them.
    cairo_stroke(cr);

    // Colours repeat when there are more curves than colours, so the list must not be empty.
    for (size_t k = 0; k < xs.size(); ++k) draw_curve(cr, p, t, *xs[k], range, colours[k % colours.size()]);

    set(cr, frame_colour);
    cairo_rectangle(cr, std::round(p.x) + 0.5, std::round(p.y) + 0.5, std::round(p.w), std::round(p.h));
    cairo_stroke(cr);

    // In lower panels the labels of neighbouring ticks would run into each other.
    if (label_values && p.h >= 40) {
        set(cr, ink);
        cairo_set_font_size(cr, 11);
        for (const double v : value_ticks) show_text(cr, p.x - 5, py(v) + 4, tick_label(v), 1.0);
    }
}

// One time axis under a column of panels, labelled under the last.
void time_axis(cairo_t *cr, double x0, double column_width, double axis_y, const Signal &signal,
               const std::vector<double> &time_ticks, const std::string &label) {
    // Times are placed by the same formula as the grid lines in draw_panel, so each mark sits
    // under its line.
    const double t0 = signal.t.front(), t1 = signal.t.back();
    set(cr, ink);
    cairo_set_font_size(cr, 12);
    for (const double tv : time_ticks) {
        const double gx = x0 + (tv - t0) / (t1 - t0) * column_width;
        cairo_move_to(cr, std::round(gx) + 0.5, axis_y);
        cairo_line_to(cr, std::round(gx) + 0.5, axis_y + 5);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        show_text(cr, gx, axis_y + 19, tick_label(tv), 0.5);
    }
    cairo_set_font_size(cr, 13);
    show_text(cr, x0 + column_width / 2, axis_y + 42, label, 0.5);
}

// Row heights for `rows` rows: the preferred one, less when the picture
// would be too tall; PlotError when they would be too small to read.
double row_height_for(size_t rows) {
    // With 200 rows the picture is 24532 high and keeps rows of 110. With 400 it would be 48932,
    // so each row shrinks to (32000 - 4932) / 400, about 67.7. The smallest height still allows
    // 885 rows; one more throws. Callers count the signal as a row, so rows is never 0 in the
    // division.
    double row_height = preferred_row_height;
    const double fixed = top_margin + bottom_margin + static_cast<double>(rows) * row_gap;
    if (fixed + static_cast<double>(rows) * row_height > largest_picture)
        row_height = (largest_picture - fixed) / static_cast<double>(rows);
    if (row_height < smallest_row_height) throw PlotError("too many rows to draw");
    return row_height;
}

}  // namespace

std::optional<PictureFormat> picture_format(const std::string &path) {
    // Only the last four characters count, and shorter names have no room for an ending.
    if (path.size() < 4) return std::nullopt;
    std::string end = path.substr(path.size() - 4);
    // Folds ASCII letters by hand, independent of the locale, so that .PNG and .Png are accepted
    // too.
    for (char &c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (end == ".png") return PictureFormat::png;
    if (end == ".svg") return PictureFormat::svg;
    return std::nullopt;
}

std::string time_axis_label(const Signal &signal, const PictureLabels &labels) {
    // A given unit replaces the signal's own label altogether: the unit s gives "t (s)".
    return labels.time_unit.empty() ? signal.time_label : "t (" + labels.time_unit + ")";
}

void draw_picture(std::FILE *out, PictureFormat format, const Signal &signal, const Decomposition &d,
                  const Summary &summary,
                  const PictureLabels &labels) {
    const bool complex = !d.im.empty();
    const size_t rows = d.re.size() + 1;  // the signal, then each row of the decomposition
    const int columns = complex ? 2 : 1;
    const double column_width = complex ? complex_column_width : real_column_width;
    // Gives 150 + 1120 + 30 = 1300 for a real signal and 150 + 2 * 900 + 90 + 30 = 2070 for a
    // complex one.
    const double width = left_margin + columns * column_width + (columns - 1) * column_gap + right_margin;
    const double row_height = row_height_for(rows);
    const double height = top_margin + bottom_margin + static_cast<double>(rows) * (row_gap + row_height);

    Canvas canvas(format == PictureFormat::png, out, width, height);
    cairo_t *cr = canvas.cr();

    set(cr, ink);
    cairo_set_font_size(cr, 17);
    const std::string title =
        !labels.title.empty() ? labels.title
                              : "Empirical mode decomposition of " + signal.source + " (" + d.name() + ", " +
                                    std::to_string(signal.size()) + (signal.size() == 1 ? " sample)" : " samples)");
    show_text(cr, left_margin, 28, title, 0);

    const double t0 = signal.t.front(), t1 = signal.t.back();
    const auto time_ticks = ticks(t0, t1, 10);
    cairo_set_font_size(cr, 13);
    for (int col = 0; col < columns; ++col) {
        const double x0 = left_margin + col * (column_width + column_gap);
        if (complex) {
            set(cr, ink);
            show_text(cr, x0 + column_width / 2, top_margin - 12, col == 0 ? "real part" : "imaginary part", 0.5);
        }
        for (size_t r = 0; r < rows; ++r) {
            // At the preferred height the panels are 122 apart, so row 2 starts at 70 + 244 = 314.
            const Panel p{x0, top_margin + static_cast<double>(r) * (row_height + row_gap), column_width, row_height};
            const std::vector<double> *x;
            if (r == 0)
                x = col == 0 ? &signal.re : &signal.im;
            else
                x = col == 0 ? &d.re[r - 1] : &d.im[r - 1];
            // Row 0 is tested first, so the signal keeps its colour even when it is the only row.
            const Colour colour = r == 0 ? signal_colour : r == rows - 1 ? residue_colour : imf_colour;
            // Each panel gets its own value range, so heights in different rows can be compared
            // only through the value labels.
            draw_panel(cr, p, signal.t, {x}, {colour}, time_ticks, true);

            if (col == 0) {
                set(cr, ink);
                cairo_set_font_size(cr, 14);
                const double mid = p.y + p.h / 2;
                // Row r shows d.re[r - 1], so summary.components must describe the rows of d.re in
                // the same order.
                std::string name = r == 0 ? "signal" : summary.components[r - 1].name;
                if (r == 0 && !labels.unit.empty()) name += " (" + labels.unit + ")";
                // A tall row lifts the name by 8 to make room for the two detail lines beneath; a
                // low one has only the name, set 5 below the middle.
                show_text(cr, 12, mid - (p.h >= 60 ? 8 : -5), name, 0);
                if (r > 0 && p.h >= 60) {
                    const Component &c = summary.components[r - 1];
                    cairo_set_font_size(cr, 11);
                    set(cr, frame_colour);
                    std::string detail = short_number(100 * c.energy_share, 3) + " % energy";
                    // A negative count marks a row without iterations to report, and its line is
                    // left out.
                    if (c.iterations >= 0)
                        show_text(cr, 12, mid + 24,
                                  std::to_string(c.iterations) + (c.iterations == 1 ? " iteration" : " iterations"),
                                  0);
                    show_text(cr, 12, mid + 9, detail, 0);
                }
                cairo_set_font_size(cr, 13);
            }
        }
        // The last panel has no gap under it, so one row_gap is taken off to put the axis on its
        // lower edge.
        time_axis(cr, x0, column_width, top_margin + static_cast<double>(rows) * (row_height + row_gap) - row_gap,
                  signal, time_ticks, time_axis_label(signal, labels));
    }

    canvas.finish();
}

void draw_channels_picture(std::FILE *out, PictureFormat format, const Signal &signal, const Decomposition &d) {
    const size_t N = signal.channels.size();
    const size_t rows = d.row_count() + 1;
    // At most four columns, and never more than there are channels, so no group is empty. There
    // must be at least one channel, as groups is a divisor below.
    const size_t groups = N < 4 ? N : 4;
    // Two or more groups share 1800 pixels: three get 600 each, four get 450.
    const double column_width = groups == 1 ? real_column_width : complex_column_width * 2 / static_cast<double>(groups);
    const double width = left_margin + static_cast<double>(groups) * (column_width + column_gap) - column_gap + right_margin;
    const double row_height = row_height_for(rows);
    const double height = top_margin + bottom_margin + static_cast<double>(rows) * (row_gap + row_height);
    static const std::vector<Colour> palette = {{0.12, 0.38, 0.71}, {0.80, 0.33, 0.10}, {0.17, 0.57, 0.25},
                                                {0.58, 0.30, 0.65}, {0.55, 0.45, 0.20}, {0.10, 0.60, 0.65}};

    Canvas canvas(format == PictureFormat::png, out, width, height);
    cairo_t *cr = canvas.cr();
    set(cr, ink);
    cairo_set_font_size(cr, 17);
    show_text(cr, left_margin, 28,
              "Multivariate EMD of " + signal.source + " (memd, " + std::to_string(N) +
                  (N == 1 ? " channel, " : " channels, ") + std::to_string(signal.size()) + " samples)",
              0);
    // Three or four groups make narrow columns, which ask for fewer ticks to keep the labels
    // apart.
    const auto time_ticks = ticks(signal.t.front(), signal.t.back(), groups > 2 ? 5 : 10);
    for (size_t g = 0; g < groups; ++g) {
        // Integer division spreads the channels evenly: 10 channels in 4 groups are cut at 0, 2,
        // 5, 7 and 10, for sizes 2, 3, 2 and 3. Each group ends where the next begins, so no
        // channel is lost or drawn twice.
        const size_t first = g * N / groups, last = (g + 1) * N / groups;
        const double x0 = left_margin + static_cast<double>(g) * (column_width + column_gap);
        set(cr, ink);
        cairo_set_font_size(cr, 13);
        const std::string label = last - first == 1 ? signal.channel_names[first]
                                                    : signal.channel_names[first] + " to " + signal.channel_names[last - 1];
        show_text(cr, x0 + column_width / 2, top_margin - 12, label, 0.5);
        for (size_t r = 0; r < rows; ++r) {
            const Panel p{x0, top_margin + static_cast<double>(r) * (row_height + row_gap), column_width, row_height};
            std::vector<const std::vector<double> *> xs;
            // Only pointers are gathered; they stay valid because signal and d outlive the
            // drawing.
            for (size_t c = first; c < last; ++c)
                xs.push_back(r == 0 ? &signal.channels[c] : &d.channels[r - 1][c]);
            std::vector<Colour> colours;
            // Colours start afresh in each group, so a colour tells channels apart only within its
            // column, and repeats there after six channels.
            for (size_t c = first; c < last; ++c) colours.push_back(palette[(c - first) % palette.size()]);
            draw_panel(cr, p, signal.t, xs, colours, time_ticks, true);
            // The names stand in the left margin and hold for the whole row, so the first group
            // alone writes them.
            if (g == 0) {
                set(cr, ink);
                cairo_set_font_size(cr, 14);
                // Row r shows row r - 1 of the decomposition, so r is already the IMF's number
                // counted from 1.
                const std::string name = r == 0            ? std::string("signal")
                                         : r + 1 == rows  ? std::string("residue")
                                                          : "IMF " + std::to_string(r);
                show_text(cr, 12, p.y + p.h / 2 + 5, name, 0);
            }
        }
        time_axis(cr, x0, column_width, top_margin + static_cast<double>(rows) * (row_height + row_gap) - row_gap,
                  signal, time_ticks, signal.time_label);
    }
    canvas.finish();
}

}  // namespace emd::tool
