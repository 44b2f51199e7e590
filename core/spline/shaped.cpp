#include "core/spline/shaped.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "core/spline/cursor.h"
#include "core/spline/solve.h"

namespace emd::detail {
namespace {

struct KindName {
    SplineKind kind;
    const char *name;
};
constexpr KindName kNames[] = {{SplineKind::natural, "natural"},
                               {SplineKind::not_a_knot, "not-a-knot"},
                               {SplineKind::pchip, "pchip"},
                               {SplineKind::akima, "akima"}};

inline double secant(const double *x, const double *y, int k) noexcept { return (y[k + 1] - y[k]) / (x[k + 1] - x[k]); }

// Fritsch-Carlson: zero where the secants change sign or one is flat, else
// the weighted harmonic mean of the two; the ends by the three-point
// formula, held to the end secant's sign and to three times it.
void pchip_slopes(const double *x, const double *y, int nk, double *d) noexcept {
    auto h = [x](int k) { return x[k + 1] - x[k]; };
    for (int i = 1; i < nk - 1; ++i) {
        const double s0 = secant(x, y, i - 1), s1 = secant(x, y, i);
        if (s0 * s1 <= 0.0) {
            d[i] = 0.0;
            continue;
        }
        const double w0 = 2.0 * h(i) + h(i - 1), w1 = h(i) + 2.0 * h(i - 1);
        d[i] = (w0 + w1) / (w0 / s0 + w1 / s1);
    }
    auto end = [](double h0, double h1, double s0, double s1) {
        double e = ((2.0 * h0 + h1) * s0 - h0 * s1) / (h0 + h1);
        if (e * s0 <= 0.0) return 0.0;
        if (s0 * s1 < 0.0 && std::fabs(e) > 3.0 * std::fabs(s0)) e = 3.0 * s0;
        return e;
    };
    d[0] = end(h(0), h(1), secant(x, y, 0), secant(x, y, 1));
    d[nk - 1] = end(h(nk - 2), h(nk - 3), secant(x, y, nk - 2), secant(x, y, nk - 3));
}

// Akima: the secants extended by two on each side by linear extrapolation,
// then each slope the blend of its two secants, weighted by the turn of the
// secants beyond them (their mean where neither side turns).
void akima_slopes(const double *x, const double *y, int nk, double *d, double *s) noexcept {
    // s[k]: secant k, k < nk - 1; the four beyond the ends are formed as asked.
    const int ns = nk - 1;
    auto sec = [&](int k) {
        if (k >= 0 && k < ns) return s[k];
        if (k == -1) return 2.0 * s[0] - s[1];
        if (k == -2) return 3.0 * s[0] - 2.0 * s[1];
        if (k == ns) return 2.0 * s[ns - 1] - s[ns - 2];
        return 3.0 * s[ns - 1] - 2.0 * s[ns - 2];  // k == ns + 1
    };
    for (int k = 0; k < ns; ++k) s[k] = secant(x, y, k);
    for (int i = 0; i < nk; ++i) {
        const double w_left = std::fabs(sec(i + 1) - sec(i)), w_right = std::fabs(sec(i - 1) - sec(i - 2));
        const double total = w_left + w_right;
        d[i] = total > 0.0 ? (w_left * sec(i - 1) + w_right * sec(i)) / total : 0.5 * (sec(i - 1) + sec(i));
    }
}

// The slopes of the line through two knots.
void line_slopes(const double *x, const double *y, double *d) noexcept { d[0] = d[1] = secant(x, y, 0); }

}  // namespace

bool spline_kind_from_name(const char *name, SplineKind &kind) noexcept {
    if (name == nullptr) return false;
    for (const KindName &k : kNames)
        if (std::strcmp(name, k.name) == 0) {
            kind = k.kind;
            return true;
        }
    return false;
}

const char *spline_kind_name(SplineKind kind) noexcept { return kNames[static_cast<int>(kind)].name; }

void shaped_knot_terms(SplineKind kind, const double *x, const double *y, int nk, double *at_knots,
                       double *scratch) noexcept {
    if (kind == SplineKind::not_a_knot)
        spline_second_derivatives_not_a_knot(x, y, nk, at_knots, scratch);
    else if (nk == 2)
        line_slopes(x, y, at_knots);
    else if (kind == SplineKind::pchip)
        pchip_slopes(x, y, nk, at_knots);
    else
        akima_slopes(x, y, nk, at_knots, scratch);
}

void shaped_envelope(SplineKind kind, const double *x, const double *y, int nk, const double *t, int n, double *out,
                     double *slopes, double *scratch) noexcept {
    if (nk < 2) {
        const double v = nk == 1 ? y[0] : std::numeric_limits<double>::quiet_NaN();
        for (int i = 0; i < n; ++i) out[i] = v;
        return;
    }
    if (kind == SplineKind::not_a_knot) {
        // A C2 cubic spline: its second derivatives, walked as the natural
        // spline's are (the bits of the sifting passes' kernels).
        spline_second_derivatives_not_a_knot(x, y, nk, slopes, scratch);
        spline_evaluate(out, x, y, slopes, nk, t, n);
        return;
    }
    if (nk == 2)
        line_slopes(x, y, slopes);
    else if (kind == SplineKind::pchip)
        pchip_slopes(x, y, nk, slopes);
    else
        akima_slopes(x, y, nk, slopes, scratch);
    // Hermite form on each interval; instants before the first knot or past
    // the last take the outer interval's cubic. Sample i is on the lowest
    // interval k (at most nk - 2) with t[i] <= x[k + 1]: a stretch of
    // samples at a time, its interval's terms loaded once and the samples'
    // operations, the same for each, in a loop without a branch.
    int k = 0;
    for (int i = 0; i < n;) {
        while (k < nk - 2 && t[i] > x[k + 1]) ++k;
        int end = n;
        if (k < nk - 2) {
            const double right = x[k + 1];
            end = i + 1;
            while (end < n && !(t[end] > right)) ++end;
        }
        const double left = x[k], h = x[k + 1] - x[k];
        const double y0 = y[k], y1 = y[k + 1], d0 = slopes[k], d1 = slopes[k + 1];
        double *__restrict const o = out;
        const double *__restrict const tau = t;
        for (; i < end; ++i) {
            const double s = (tau[i] - left) / h, u = 1.0 - s;
            const double h00 = u * u * (1.0 + 2.0 * s), h01 = s * s * (3.0 - 2.0 * s);
            const double h10 = s * u * u, h11 = -s * s * u;
            o[i] = h00 * y0 + h01 * y1 + h * (h10 * d0 + h11 * d1);
        }
    }
}

}  // namespace emd::detail
