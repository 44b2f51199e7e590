#include "core/complex/shaped_kernels.h"

#include <cmath>
#include <limits>

#include "core/angles.h"
#include "core/complex/complex_core.h"
#include "core/real/sifting.h"

namespace emd::detail {
namespace {

// The slopes of one coordinate's curve; a list of fewer than two knots
// needs none (its curve is a constant, or NaN with no knot).
void slopes_of(SplineKind kind, const double *x, const double *y, int nk, double *slopes,
               double *scratch) noexcept {
    if (nk >= 2) shaped_slopes(kind, x, y, nk, slopes, scratch);
}

// Samples are evaluated this many at a time into local buffers.
constexpr int kChunk = 256;

// The C coordinates of the curves through knots x (nk of them), values
// y[c] and slopes d[c], at instants t[0..len) into out[c][0..len). k is the
// interval of the walk, kept from chunk to chunk (instants increasing). A
// stretch of instants on one interval is evaluated with its knots held,
// each value with the operations of HermiteBasis, so bit for bit
// shaped_envelope's.
template <int C>
void fill(const double *x, int nk, int &k, const double *t, int len, const double *const (&y)[C],
          const double *const (&d)[C], double *const (&out)[C]) noexcept {
    if (nk < 2) {
        for (int c = 0; c < C; ++c) {
            const double v = nk == 1 ? y[c][0] : std::numeric_limits<double>::quiet_NaN();
            for (int i = 0; i < len; ++i) out[c][i] = v;
        }
        return;
    }
    int j = 0;
    while (j < len) {
        while (k < nk - 2 && t[j] > x[k + 1]) ++k;
        int e = j + 1;
        if (k == nk - 2)
            e = len;
        else
            while (e < len && !(t[e] > x[k + 1])) ++e;
        const double xk = x[k], h = x[k + 1] - x[k];
        double yk[C], yk1[C], dk[C], dk1[C];
        for (int c = 0; c < C; ++c) {
            yk[c] = y[c][k];
            yk1[c] = y[c][k + 1];
            dk[c] = d[c][k];
            dk1[c] = d[c][k + 1];
        }
        for (int i = j; i < e; ++i) {
            const double s = (t[i] - xk) / h, u = 1.0 - s;
            const double h00 = u * u * (1.0 + 2.0 * s), h01 = s * s * (3.0 - 2.0 * s);
            const double h10 = s * u * u, h11 = -s * s * u;
            for (int c = 0; c < C; ++c) out[c][i] = h00 * yk[c] + h01 * yk1[c] + h * (h10 * dk[c] + h11 * dk1[c]);
        }
        j = e;
    }
}

int first_interval(const double *x, int nk, double instant) noexcept {
    return nk >= 2 ? shaped_interval(x, nk, instant) : 0;
}

// The curves of a solved direction (see solve_shaped_curves), a chunk at a
// time from sample `from`.
class CurveChunks {
public:
    CurveChunks(const ShapedDirection &d, const double *t, int from) noexcept
        : ex_(*d.ex), lm_(*d.lm), upper_knots_(usable_knots(ex_, ex_.max_count)),
          lower_knots_(usable_knots(ex_, ex_.min_count)),
          upper_k_(first_interval(ex_.max_time, upper_knots_, t[from])),
          lower_k_(first_interval(ex_.min_time, lower_knots_, t[from])) {}

    void fill_at(const double *t, int len, double *ur, double *ui, double *lr, double *li) noexcept {
        fill<2>(ex_.max_time, upper_knots_, upper_k_, t, len, {ex_.max_re, ex_.max_im}, {lm_.upper_re, lm_.upper_im},
                {ur, ui});
        fill<2>(ex_.min_time, lower_knots_, lower_k_, t, len, {ex_.min_re, ex_.min_im}, {lm_.lower_re, lm_.lower_im},
                {lr, li});
    }

private:
    const extr_record &ex_;
    const local_mean_record &lm_;
    int upper_knots_, lower_knots_;
    int upper_k_, lower_k_;
};

class ProjectionChunks {
public:
    ProjectionChunks(const ShapedDirection &d, const double *t, int from) noexcept
        : ex_(*d.ex), lm_(*d.lm), upper_knots_(usable_knots(ex_, ex_.max_count)),
          lower_knots_(usable_knots(ex_, ex_.min_count)),
          upper_k_(first_interval(ex_.max_time, upper_knots_, t[from])),
          lower_k_(first_interval(ex_.min_time, lower_knots_, t[from])) {}

    void fill_at(const double *t, int len, double *up, double *low) noexcept {
        fill<1>(ex_.max_time, upper_knots_, upper_k_, t, len, {ex_.max_value}, {lm_.upper}, {up});
        fill<1>(ex_.min_time, lower_knots_, lower_k_, t, len, {ex_.min_value}, {lm_.lower}, {low});
    }

private:
    const extr_record &ex_;
    const local_mean_record &lm_;
    int upper_knots_, lower_knots_;
    int upper_k_, lower_k_;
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

// The knots are the natural curves' (c_mean.cpp); the slopes of the maxima's
// (re, im) go to upper_re and upper_im, the minima's to lower_re and
// lower_im.
void solve_shaped_curves(SplineKind kind, const double *t, const emd_complex *z, int n, int k, int nbphases,
                         ShapedDirection &d) noexcept {
    const Direction direction = Direction::of(phase_angle(k, nbphases));
    extr_record *const ex = d.ex;
    local_mean_record *const lm = d.lm;
    scan_complex_extrema(t, z, direction, n, ex);
    d.ok = ex->min_count + ex->max_count >= 3 && extend_complex_extrema(t, z, direction, n, ex);
    if (!d.ok) return;
    const int maxima = usable_knots(*ex, ex->max_count), minima = usable_knots(*ex, ex->min_count);
    slopes_of(kind, ex->max_time, ex->max_re, maxima, lm->upper_re, lm->spline_sweep);
    slopes_of(kind, ex->max_time, ex->max_im, maxima, lm->upper_im, lm->spline_sweep);
    slopes_of(kind, ex->min_time, ex->min_re, minima, lm->lower_re, lm->spline_sweep);
    slopes_of(kind, ex->min_time, ex->min_im, minima, lm->lower_im, lm->spline_sweep);
}

void add_shaped_curves(const double *t, const ShapedDirection &d, ShapedSums sums, int begin, int end) noexcept {
    if (begin >= end) return;
    CurveChunks curves(d, t, begin);
    alignas(16) double ur[kChunk], ui[kChunk], lr[kChunk], li[kChunk];
    for (int base = begin; base < end; base += kChunk) {
        const int len = end - base < kChunk ? end - base : kChunk;
        curves.fill_at(t + base, len, ur, ui, lr, li);
        with_flags(sums, [&]<bool kFirst, bool kAmplitude, bool kExact>() {
            curve_sums<kFirst, kAmplitude, kExact>(sums, base, len, ur, ui, lr, li);
        });
    }
}

// The knots are the natural envelopes' (c2_mean.cpp), the projection held
// in spline_d2 for the mirror extension; the maxima's slopes go to upper,
// the minima's to lower.
void solve_shaped_projection(SplineKind kind, const double *t, const emd_complex *z, int n, int k, int nbphases,
                             ShapedDirection &d) noexcept {
    const double phi = phase_angle(k, nbphases);
    extr_record *const ex = d.ex;
    local_mean_record *const lm = d.lm;
    project_with_extrema(t, z, Direction::of(phi), n, lm->spline_d2, ex);
    d.ok = !too_few_extrema(*ex);
    if (!d.ok) return;
    boundary_conditions(t, lm->spline_d2, n, ex);
    d.c = portable_cos(-phi);
    d.s = portable_sin(-phi);
    slopes_of(kind, ex->max_time, ex->max_value, usable_knots(*ex, ex->max_count), lm->upper, lm->spline_sweep);
    slopes_of(kind, ex->min_time, ex->min_value, usable_knots(*ex, ex->min_count), lm->lower, lm->spline_sweep);
}

void add_shaped_projection(const double *t, const ShapedDirection &d, ShapedSums sums, int begin,
                           int end) noexcept {
    if (begin >= end) return;
    ProjectionChunks envelopes(d, t, begin);
    alignas(16) double up[kChunk], low[kChunk];
    for (int base = begin; base < end; base += kChunk) {
        const int len = end - base < kChunk ? end - base : kChunk;
        envelopes.fill_at(t + base, len, up, low);
        with_flags(sums, [&]<bool kFirst, bool kAmplitude, bool kExact>() {
            projection_sums<kFirst, kAmplitude, kExact>(sums, d.c, d.s, base, len, up, low);
        });
    }
}

void shaped_curve_envelopes(const double *t, int n, const ShapedDirection &d, double *upper_re, double *upper_im,
                            double *lower_re, double *lower_im) noexcept {
    if (n < 1) return;
    CurveChunks curves(d, t, 0);
    curves.fill_at(t, n, upper_re, upper_im, lower_re, lower_im);
}

void shaped_projection_envelopes(const double *t, int n, const ShapedDirection &d, double *upper,
                                 double *lower) noexcept {
    if (n < 1) return;
    ProjectionChunks envelopes(d, t, 0);
    envelopes.fill_at(t, n, upper, lower);
}

}  // namespace emd::detail
