// What the tool's pictures share: colours, round ticks, text, cairo's
// surfaces and contexts held by owners, and output to a file.
#ifndef EMD_TOOL_DRAWING_H
#define EMD_TOOL_DRAWING_H

#include <cairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace emd::tool::drawing {

struct Colour {
    double r, g, b;
};
constexpr Colour ink{0.13, 0.13, 0.13};
constexpr Colour frame_colour{0.62, 0.62, 0.62};

inline void set(cairo_t *cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Round steps (1, 2 or 5 times a power of ten) that cut [lo, hi] into
// about target pieces.
std::vector<double> ticks(double lo, double hi, int target);

// text with its anchor at x: align 0 left, 0.5 centre, 1 right.
void show_text(cairo_t *cr, double x, double y, const std::string &text, double align);

// cairo's write function for a FILE *.
cairo_status_t write_to_file(void *closure, const unsigned char *data, unsigned int length);

struct SurfaceDeleter {
    void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t *c) const { cairo_destroy(c); }
};

// Throws PlotError (plot.h) unless status is a success.
void check(cairo_status_t status);

// A white page of width x height pixels (points for SVG) with the tool's
// font, written to out as PNG or SVG by finish().
class Canvas {
public:
    Canvas(bool png, std::FILE *out, double width, double height);
    cairo_t *cr() const noexcept { return context_.get(); }
    void finish();

private:
    bool png_;
    std::FILE *out_;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface_;
    std::unique_ptr<cairo_t, ContextDeleter> context_;
};

}  // namespace emd::tool::drawing

#endif  // EMD_TOOL_DRAWING_H
