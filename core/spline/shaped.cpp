#include "core/spline/shaped.h"

#include <cmath>
#include <cstring>
#include <limits>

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

// The not-a-knot slopes: the tridiagonal system of a C2 cubic spline, its
// first and last rows asking the third derivative to be continuous at knots
// 1 and nk - 2. Needs nk >= 4; solved by elimination without pivoting, the
// first row's pivot h1 > 0 and each later one dominated by its diagonal.
void not_a_knot_slopes(const double *x, const double *y, int nk, double *d, double *c) noexcept {
    auto h = [x](int k) { return x[k + 1] - x[k]; };
    // Row i: a d[i-1] + b d[i] + cc d[i+1] = r; the forward sweep keeps
    // c[i] (the upper term over the pivot) and d[i] (the right side over it).
    const double h0 = h(0), h1 = h(1);
    double b = h1, up = h0 + h1;
    double r = ((h0 + 2.0 * (h0 + h1)) * h1 * secant(x, y, 0) + h0 * h0 * secant(x, y, 1)) / (h0 + h1);
    c[0] = up / b;
    d[0] = r / b;
    for (int i = 1; i < nk; ++i) {
        double a;
        if (i < nk - 1) {
            a = h(i);
            b = 2.0 * (h(i - 1) + h(i));
            up = h(i - 1);
            r = 3.0 * (h(i) * secant(x, y, i - 1) + h(i - 1) * secant(x, y, i));
        } else {
            const double hp = h(nk - 2), hq = h(nk - 3);
            a = hp + hq;
            b = hq;
            up = 0.0;
            r = (hp * hp * secant(x, y, nk - 3) + (2.0 * (hq + hp) + hp) * hq * secant(x, y, nk - 2)) / (hq + hp);
        }
        const double pivot = b - a * c[i - 1];
        c[i] = up / pivot;
        d[i] = (r - a * d[i - 1]) / pivot;
    }
    for (int i = nk - 2; i >= 0; --i) d[i] -= c[i] * d[i + 1];
}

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

// The slopes of the unique curve through two or three knots (a line, a parabola).
void few_knots_slopes(const double *x, const double *y, int nk, double *d) noexcept {
    if (nk == 2) {
        d[0] = d[1] = secant(x, y, 0);
        return;
    }
    const double s0 = secant(x, y, 0), s1 = secant(x, y, 1);
    const double curvature = (s1 - s0) / (x[2] - x[0]);  // half the second derivative
    d[0] = s0 - curvature * (x[1] - x[0]);
    d[1] = s0 + curvature * (x[1] - x[0]);
    d[2] = s1 + curvature * (x[2] - x[1]);
}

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

void shaped_slopes(SplineKind kind, const double *x, const double *y, int nk, double *slopes,
                   double *scratch) noexcept {
    if (nk == 2 || (nk == 3 && kind == SplineKind::not_a_knot))
        few_knots_slopes(x, y, nk, slopes);
    else if (kind == SplineKind::not_a_knot)
        not_a_knot_slopes(x, y, nk, slopes, scratch);
    else if (kind == SplineKind::pchip)
        pchip_slopes(x, y, nk, slopes);
    else
        akima_slopes(x, y, nk, slopes, scratch);
}

void shaped_envelope(SplineKind kind, const double *x, const double *y, int nk, const double *t, int n, double *out,
                     double *slopes, double *scratch) noexcept {
    if (nk < 2) {
        const double v = nk == 1 ? y[0] : std::numeric_limits<double>::quiet_NaN();
        for (int i = 0; i < n; ++i) out[i] = v;
        return;
    }
    shaped_slopes(kind, x, y, nk, slopes, scratch);
    // Hermite form on each interval; instants before the first knot or past
    // the last take the outer interval's cubic.
    int k = 0;
    for (int i = 0; i < n; ++i) {
        while (k < nk - 2 && t[i] > x[k + 1]) ++k;
        out[i] = HermiteBasis::at(x, k, t[i]).value(y, slopes, k);
    }
}

}  // namespace emd::detail
