#include "core/complex/shaped_kernels.h"

#include <cmath>
#include <limits>

#include "core/angles.h"
#include "core/spline/cursor.h"
#include "core/complex/complex_core.h"
#include "core/real/sifting.h"

namespace emd::detail {
namespace {

// What one coordinate's curve keeps at its knots (see shaped_knot_terms);
// a list of fewer than two knots needs nothing (its curve is a constant,
// or NaN with no knot).
void terms_of(SplineKind kind, const double *x, const double *y, int nk, double *at_knots,
              double *scratch) noexcept {
    if (nk >= 2) shaped_knot_terms(kind, x, y, nk, at_knots, scratch);
}

// Samples are evaluated this many at a time into local buffers.
constexpr int kChunk = 256;

// The walk of one knot list (x, nk knots) along the instants t[0..n-1]
// from sample `from`, for the C coordinates of the curves through it:
// values y[c] and terms d[c] at the knots. fill evaluates samples base ..
// base + len - 1 (increasing from chunk to chunk) into out[c][0..len), with
// the operations of shaped_envelope, so bit for bit its values: the
// Hermite form a stretch of one interval at a time with its knots held
// (pchip, akima), or the natural spline's walk (not-a-knot).
class Walk {
public:
    Walk(SplineKind kind, const double *x, int nk, const double *t, int n, int from) noexcept
        : x_(x), nk_(nk), c2_(kind == SplineKind::not_a_knot),
          k_(nk >= 2 && kind != SplineKind::not_a_knot ? shaped_interval(x, nk, t[from]) : 0), cursor_(x, nk, t, n) {
        if (c2_ && nk_ >= 2) cursor_.seek(from);
    }

    template <int C>
    void fill(const double *t, int base, int len, const double *const (&y)[C], const double *const (&d)[C],
              double *const (&out)[C]) noexcept {
        if (nk_ < 2) {
            for (int c = 0; c < C; ++c) {
                const double v = nk_ == 1 ? y[c][0] : std::numeric_limits<double>::quiet_NaN();
                for (int i = 0; i < len; ++i) out[c][i] = v;
            }
            return;
        }
        if (c2_)
            fill_c2<C>(t, base, len, y, d, out);
        else
            fill_hermite<C>(t, base, len, y, d, out);
    }

private:
    template <int C>
    void fill_c2(const double *t, int base, int len, const double *const (&y)[C], const double *const (&d)[C],
                 double *const (&out)[C]) noexcept {
        const int stop = base + len;
        for (int i = base; i < stop;) {
            const int reached = cursor_.reach(i);
            const int end = reached < stop ? reached : stop;
            SplineInterval interval[C];
            for (int c = 0; c < C; ++c) interval[c].load(x_, y[c], d[c], cursor_, t[i], nk_);
            for (; i < end; ++i)
                for (int c = 0; c < C; ++c) out[c][i - base] = interval[c].value(t[i]);
        }
    }

    template <int C>
    void fill_hermite(const double *t, int base, int len, const double *const (&y)[C], const double *const (&d)[C],
                      double *const (&out)[C]) noexcept {
        const double *const x = x_;
        const int nk = nk_;
        const int stop = base + len;
        for (int j = base; j < stop;) {
            while (k_ < nk - 2 && t[j] > x[k_ + 1]) ++k_;
            int e = stop;
            if (k_ < nk - 2) {
                e = j + 1;
                while (e < stop && !(t[e] > x[k_ + 1])) ++e;
            }
            const double xk = x[k_], h = x[k_ + 1] - x[k_];
            double yk[C], yk1[C], dk[C], dk1[C];
            for (int c = 0; c < C; ++c) {
                yk[c] = y[c][k_];
                yk1[c] = y[c][k_ + 1];
                dk[c] = d[c][k_];
                dk1[c] = d[c][k_ + 1];
            }
            for (int i = j; i < e; ++i) {
                const double s = (t[i] - xk) / h, u = 1.0 - s;
                const double h00 = u * u * (1.0 + 2.0 * s), h01 = s * s * (3.0 - 2.0 * s);
                const double h10 = s * u * u, h11 = -s * s * u;
                for (int c = 0; c < C; ++c)
                    out[c][i - base] = h00 * yk[c] + h01 * yk1[c] + h * (h10 * dk[c] + h11 * dk1[c]);
            }
            j = e;
        }
    }

    const double *x_;
    int nk_;
    bool c2_;
    int k_;
    IntervalCursor<> cursor_;
};

// The curves of a solved direction (see solve_shaped_curves), a chunk at a
// time from sample `from`.
class CurveChunks {
public:
    CurveChunks(const ShapedDirection &d, const double *t, int n, int from) noexcept
        : ex_(*d.ex), lm_(*d.lm),
          upper_(d.kind, ex_.max_time, usable_knots(ex_, ex_.max_count), t, n, from),
          lower_(d.kind, ex_.min_time, usable_knots(ex_, ex_.min_count), t, n, from) {}

    void fill_at(const double *t, int base, int len, double *ur, double *ui, double *lr, double *li) noexcept {
        upper_.fill<2>(t, base, len, {ex_.max_re, ex_.max_im}, {lm_.upper_re, lm_.upper_im}, {ur, ui});
        lower_.fill<2>(t, base, len, {ex_.min_re, ex_.min_im}, {lm_.lower_re, lm_.lower_im}, {lr, li});
    }

private:
    const extr_record &ex_;
    const local_mean_record &lm_;
    Walk upper_, lower_;
};

class ProjectionChunks {
public:
    ProjectionChunks(const ShapedDirection &d, const double *t, int n, int from) noexcept
        : ex_(*d.ex), lm_(*d.lm),
          upper_(d.kind, ex_.max_time, usable_knots(ex_, ex_.max_count), t, n, from),
          lower_(d.kind, ex_.min_time, usable_knots(ex_, ex_.min_count), t, n, from) {}

    void fill_at(const double *t, int base, int len, double *up, double *low) noexcept {
        upper_.fill<1>(t, base, len, {ex_.max_value}, {lm_.upper}, {up});
        lower_.fill<1>(t, base, len, {ex_.min_value}, {lm_.lower}, {low});
    }

private:
    const extr_record &ex_;
    const local_mean_record &lm_;
    Walk upper_, lower_;
};

// x / D, a multiplication by 1 / D when that gives the same bits.
template <bool kExact>
double over(double x, const Divisor &D) noexcept {
    if constexpr (kExact)
        return x * D.inverse();
    else
        return x / D.value();
}

// One chunk's sums, the flags of ShapedSums as constants.
template <bool kFirst, bool kAmplitude, bool kExact>
void curve_sums(const ShapedSums &sums, int base, int len, const double *ur, const double *ui, const double *lr,
                const double *li) noexcept {
    emd_complex *const mean = sums.mean + base;
    double *const amp = sums.amp + (kAmplitude ? base : 0);
    for (int i = 0; i < len; ++i) {
        mean[i].re = (kFirst ? 0.0 : mean[i].re) + over<kExact>(ur[i] + lr[i], sums.divisor);
        mean[i].im = (kFirst ? 0.0 : mean[i].im) + over<kExact>(ui[i] + li[i], sums.divisor);
        if constexpr (kAmplitude) {
            const double dre = ur[i] - lr[i], dim = ui[i] - li[i];
            amp[i] = (kFirst ? 0.0 : amp[i]) + over<kExact>(std::sqrt(dre * dre + dim * dim), sums.divisor);
        }
    }
}

template <bool kFirst, bool kAmplitude, bool kExact>
void projection_sums(const ShapedSums &sums, double c, double s, int base, int len, const double *up,
                     const double *low) noexcept {
    emd_complex *const mean = sums.mean + base;
    double *const amp = sums.amp + (kAmplitude ? base : 0);
    for (int i = 0; i < len; ++i) {
        const double m = up[i] + low[i];
        mean[i].re = (kFirst ? 0.0 : mean[i].re) + over<kExact>(m * c, sums.divisor);
        mean[i].im = (kFirst ? 0.0 : mean[i].im) + over<kExact>(m * s, sums.divisor);
        if constexpr (kAmplitude) amp[i] = (kFirst ? 0.0 : amp[i]) + over<kExact>(up[i] - low[i], sums.divisor);
    }
}

// body.template operator()<kFirst, kAmplitude, kExact>() for the flags of sums.
template <class Body>
void with_flags(const ShapedSums &sums, Body &&body) noexcept {
    const bool amplitude = sums.amp != nullptr, exact = sums.divisor.exact();
    auto rest = [&]<bool kFirst>() {
        if (amplitude) {
            if (exact)
                body.template operator()<kFirst, true, true>();
            else
                body.template operator()<kFirst, true, false>();
        } else {
            if (exact)
                body.template operator()<kFirst, false, true>();
            else
                body.template operator()<kFirst, false, false>();
        }
    };
    if (sums.first)
        rest.template operator()<true>();
    else
        rest.template operator()<false>();
}

}  // namespace

// The knots are the natural curves' (c_mean.cpp); the terms of the maxima's
// (re, im) go to upper_re and upper_im, the minima's to lower_re and
// lower_im.
void solve_shaped_curves(SplineKind kind, const double *t, const emd_complex *z, int n, int k, int nbphases,
                         ShapedDirection &d) noexcept {
    const Direction direction = Direction::of(phase_angle(k, nbphases));
    extr_record *const ex = d.ex;
    local_mean_record *const lm = d.lm;
    scan_complex_extrema(t, z, direction, n, ex);
    d.kind = kind;
    d.ok = ex->min_count + ex->max_count >= 3 && extend_complex_extrema(t, z, direction, n, ex);
    if (!d.ok) return;
    const int maxima = usable_knots(*ex, ex->max_count), minima = usable_knots(*ex, ex->min_count);
    terms_of(kind, ex->max_time, ex->max_re, maxima, lm->upper_re, lm->spline_sweep);
    terms_of(kind, ex->max_time, ex->max_im, maxima, lm->upper_im, lm->spline_sweep);
    terms_of(kind, ex->min_time, ex->min_re, minima, lm->lower_re, lm->spline_sweep);
    terms_of(kind, ex->min_time, ex->min_im, minima, lm->lower_im, lm->spline_sweep);
}

void add_shaped_curves(const double *t, int n, const ShapedDirection &d, ShapedSums sums, int begin,
                       int end) noexcept {
    if (begin >= end) return;
    CurveChunks curves(d, t, n, begin);
    alignas(16) double ur[kChunk], ui[kChunk], lr[kChunk], li[kChunk];
    for (int base = begin; base < end; base += kChunk) {
        const int len = end - base < kChunk ? end - base : kChunk;
        curves.fill_at(t, base, len, ur, ui, lr, li);
        with_flags(sums, [&]<bool kFirst, bool kAmplitude, bool kExact>() {
            curve_sums<kFirst, kAmplitude, kExact>(sums, base, len, ur, ui, lr, li);
        });
    }
}

// The knots are the natural envelopes' (c2_mean.cpp), the projection held
// in spline_d2 for the mirror extension; the maxima's terms go to upper,
// the minima's to lower.
void solve_shaped_projection(SplineKind kind, const double *t, const emd_complex *z, int n, int k, int nbphases,
                             ShapedDirection &d) noexcept {
    const double phi = phase_angle(k, nbphases);
    extr_record *const ex = d.ex;
    local_mean_record *const lm = d.lm;
    project_with_extrema(t, z, Direction::of(phi), n, lm->spline_d2, ex);
    d.kind = kind;
    d.ok = !too_few_extrema(*ex);
    if (!d.ok) return;
    boundary_conditions(t, lm->spline_d2, n, ex);
    d.c = portable_cos(-phi);
    d.s = portable_sin(-phi);
    terms_of(kind, ex->max_time, ex->max_value, usable_knots(*ex, ex->max_count), lm->upper, lm->spline_sweep);
    terms_of(kind, ex->min_time, ex->min_value, usable_knots(*ex, ex->min_count), lm->lower, lm->spline_sweep);
}

void add_shaped_projection(const double *t, int n, const ShapedDirection &d, ShapedSums sums, int begin,
                           int end) noexcept {
    if (begin >= end) return;
    ProjectionChunks envelopes(d, t, n, begin);
    alignas(16) double up[kChunk], low[kChunk];
    for (int base = begin; base < end; base += kChunk) {
        const int len = end - base < kChunk ? end - base : kChunk;
        envelopes.fill_at(t, base, len, up, low);
        with_flags(sums, [&]<bool kFirst, bool kAmplitude, bool kExact>() {
            projection_sums<kFirst, kAmplitude, kExact>(sums, d.c, d.s, base, len, up, low);
        });
    }
}

void shaped_curve_envelopes(const double *t, int n, const ShapedDirection &d, double *upper_re, double *upper_im,
                            double *lower_re, double *lower_im) noexcept {
    if (n < 1) return;
    CurveChunks curves(d, t, n, 0);
    curves.fill_at(t, 0, n, upper_re, upper_im, lower_re, lower_im);
}

void shaped_projection_envelopes(const double *t, int n, const ShapedDirection &d, double *upper,
                                 double *lower) noexcept {
    if (n < 1) return;
    ProjectionChunks envelopes(d, t, n, 0);
    envelopes.fill_at(t, 0, n, upper, lower);
}

}  // namespace emd::detail
