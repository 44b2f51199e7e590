/*
 * Draws the parts the tool's pictures have in common with cairo and sends the page to a FILE. A
 * Canvas opens a white page, callers draw through its context, and finish() must come last, since
 * only then is a PNG written or an SVG completed. Failures of cairo and of the file surface as
 * PlotError through check().
 */
#include "drawing.h"

#include <cairo-svg.h>

#include <cmath>

#include "plot.h"
#include "text.h"

namespace emd::tool::drawing {

std::vector<double> ticks(double lo, double hi, int target) {
    std::vector<double> out;
    const double span = hi - lo;
    // Written as a negation so that a NaN span is refused too; the caller then gets no ticks.
    if (!(span > 0) || !std::isfinite(span)) return out;
    const double raw = span / target;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    // For 0 to 7 with target 5, raw is 1.4 and power 1, so the step is 2 and the ticks are 0, 2, 4
    // and 6.
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    // Multiplying a whole k avoids the rounding drift of repeated addition, and the small slack
    // keeps a tick that falls on hi.
    for (double k = std::ceil(lo / step); k * step <= hi + step * 1e-9; k += 1) {
        const double v = k * step;
        // Also turns a negative zero, as ceil gives for -0.5, into plain 0.
        out.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
        if (out.size() > 100) break;
    }
    return out;
}

void show_text(cairo_t *cr, double x, double y, const std::string &text, double align) {
    const std::string safe = valid_utf8(text);
    cairo_text_extents_t e;
    cairo_text_extents(cr, safe.c_str(), &e);
    // Moves the start left by the given share of the text's advance.
    cairo_move_to(cr, x - align * e.x_advance, y);
    cairo_show_text(cr, safe.c_str());
}

cairo_status_t write_to_file(void *closure, const unsigned char *data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<std::FILE *>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                      : CAIRO_STATUS_WRITE_ERROR;
}

void check(cairo_status_t status) {
    if (status != CAIRO_STATUS_SUCCESS) throw PlotError(std::string("cannot draw: ") + cairo_status_to_string(status));
}

Canvas::Canvas(bool png, std::FILE *out, double width, double height)
    : png_(png),
      out_(out),
      surface_(png ? cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height))
                   : cairo_svg_surface_create_for_stream(write_to_file, out, width, height)) {
    // cairo reports a failed creation through the object's status, not a null pointer.
    check(cairo_surface_status(surface_.get()));
    context_.reset(cairo_create(surface_.get()));
    check(cairo_status(context_.get()));
    cairo_set_source_rgb(context_.get(), 1, 1, 1);
    cairo_paint(context_.get());
    cairo_select_font_face(context_.get(), "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}

void Canvas::finish() {
    // A cairo context keeps its first error, so one check here covers the drawing calls made
    // before it.
    check(cairo_status(context_.get()));
    if (png_) {
        cairo_surface_flush(surface_.get());
        check(cairo_surface_write_to_png_stream(surface_.get(), write_to_file, out_));
    } else {
        // Finishing can still write to the file, so the status is read afterwards.
        cairo_surface_finish(surface_.get());
        check(cairo_surface_status(surface_.get()));
    }
}

}  // namespace emd::tool::drawing
