#include "core/multivariate/direction_knots.h"

#include <cmath>

#include "core/real/end_extension.h"
#include "core/real/sifting.h"
#include "core/runs.h"
#include "core/spline/cursor.h"

namespace emd::detail {
namespace {

// The projection of one sample: four partial sums over the channels
// (c mod 4), joined in a fixed order, so that the chain of additions is a
// quarter as long and the bits do not depend on how it is scheduled.
inline double project(const double *direction, const double *sample, int N) noexcept {
    double s[4] = {0.0, 0.0, 0.0, 0.0};
    int c = 0;
    for (; c + 3 < N; c += 4)
        for (int r = 0; r < 4; ++r) s[r] += direction[c + r] * sample[c + r];
    for (int r = 0; c < N; ++c, ++r) s[r] += direction[c] * sample[c];
    return (s[0] + s[1]) + (s[2] + s[3]);
}

// The cubic of one interval in the form the evaluation uses per sample:
// s(tau) = A y0 + B y1 + A (A^2 - 1) h^2/6 M0 + B (B^2 - 1) h^2/6 M1 with
// B = (tau - x[k]) / h, A = 1 - B; at an instant on the last knot A = 0, B = 1
// and both curvature terms vanish, which gives that knot's value.
struct Piece {
    const double *y0, *y1, *m0, *m1;
    double left = 0.0, inv_h = 0.0, h2 = 0.0;
    bool on_knot = false;

    Piece(const KnotList &list, const IntervalCursor<> &at, const double *z, int N) noexcept {
        const int k = at.on_last_knot() ? list.count - 2 : at.interval();
        const std::size_t stride = static_cast<std::size_t>(N);
        y0 = z + static_cast<std::size_t>(list.at[k]) * stride;
        y1 = z + static_cast<std::size_t>(list.at[k + 1]) * stride;
        m0 = list.m + static_cast<std::size_t>(k) * stride;
        m1 = m0 + stride;
        on_knot = at.on_last_knot();
        if (!on_knot) {
            left = list.x[k];
            const double h = list.x[k + 1] - left;
            inv_h = 1.0 / h;
            h2 = h * h / 6.0;
        }
    }

    struct Weights {
        double a, b, ca, cb;
    };
    Weights at(double tau) const noexcept {
        if (on_knot) return Weights{0.0, 1.0, 0.0, 0.0};
        const double b = (tau - left) * inv_h;
        const double a = 1.0 - b;
        return Weights{a, b, a * (a * a - 1.0) * h2, b * (b * b - 1.0) * h2};
    }
    double value(const Weights &w, int c) const noexcept {
        return ((w.a * y0[c] + w.b * y1[c]) + w.ca * m0[c]) + w.cb * m1[c];
    }
};

// The evaluation is nearly all of the work: on x86-64 Linux it is compiled
// for the wider vector units too and the widest the processor has is
// chosen when the library loads. Only additions and multiplications, never
// fused, so every variant gives the same bits.
// The choice is made by a resolver that runs before the sanitizers' runtimes
// are ready, so their builds keep the baseline alone.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define EMD_SANITIZED_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define EMD_SANITIZED_BUILD 1
#endif
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(EMD_SANITIZED_BUILD)
#define EMD_WIDE_VECTORS __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define EMD_WIDE_VECTORS
#endif

}  // namespace

void find_direction_knots(const double *t, const double *z, int n, int N, const double *direction,
                          DirectionKnots &knots) noexcept {
    const std::size_t stride = static_cast<std::size_t>(N);
    auto value = [=](int i) { return project(direction, z + static_cast<std::size_t>(i) * stride, N); };
    KnotList &up = knots.upper;
    KnotList &lo = knots.lower;
    int count[2] = {0, 0};
    list_extrema_with_runs(n, value, [&](int kind, int i) {
        KnotList &list = kind == kRunMaxima ? up : lo;
        const int slot = 2 + count[kind]++;
        list.x[slot] = t[i];
        list.v[slot] = value(i);
        list.at[slot] = i;
    });
    lo.listed = count[kRunMinima];
    up.listed = count[kRunMaxima];
    knots.usable = false;
    if (lo.listed + up.listed < kFewestExtrema) return;
    const int S = extend_ends(EndKind{lo.x, lo.v, lo.at}, EndKind{up.x, up.v, up.at}, lo.listed, up.listed, t[0],
                              value(0), t[n - 1], value(n - 1), n);
    if (S == 0) return;
    knots.first = S;
    lo.count = lo.listed + 2 * S;
    up.count = up.listed + 2 * S;
    knots.usable = true;
}

void solve_channels(const double *z, int N, KnotList &list) noexcept {
    const int nk = list.count;
    const double *x = list.x;
    double *coef = list.v;  // the sweep's (sigma - 1) / p of each knot
    double *m = list.m;     // the sweep's terms, then the second derivatives
    const std::size_t stride = static_cast<std::size_t>(N);
    auto row = [&](int k) { return z + static_cast<std::size_t>(list.at[k]) * stride; };
    for (int c = 0; c < N; ++c) m[c] = 0.0;
    coef[0] = 0.0;
    for (int i = 1; i + 1 < nk; ++i) {
        const double h0 = x[i] - x[i - 1];
        const double h1 = x[i + 1] - x[i];
        const double span = x[i + 1] - x[i - 1];
        const double sigma = h0 / span;
        const double p = sigma * coef[i - 1] + 2.0;
        coef[i] = (sigma - 1.0) / p;
        const double r0 = 1.0 / h0, r1 = 1.0 / h1, q = 6.0 / span, rp = 1.0 / p;
        const double *const y0 = row(i - 1);
        const double *const y1 = row(i);
        const double *const y2 = row(i + 1);
        const double *const before = m + static_cast<std::size_t>(i - 1) * stride;
        double *const here = m + static_cast<std::size_t>(i) * stride;
        for (int c = 0; c < N; ++c) {
            const double delta = (y2[c] - y1[c]) * r1 - (y1[c] - y0[c]) * r0;
            here[c] = (delta * q - sigma * before[c]) * rp;
        }
    }
    double *const last = m + static_cast<std::size_t>(nk - 1) * stride;
    for (int c = 0; c < N; ++c) last[c] = 0.0;
    for (int k = nk - 2; k >= 0; --k) {
        const double *const above = m + static_cast<std::size_t>(k + 1) * stride;
        double *const here = m + static_cast<std::size_t>(k) * stride;
        for (int c = 0; c < N; ++c) here[c] = above[c] * coef[k] + here[c];
    }
}

EMD_WIDE_VECTORS
void add_envelopes(const double *t, int n, int begin, int end, const DirectionKnots &knots, const double *z, int N,
                   double *acc, double *amplitude) noexcept {
    const KnotList &up = knots.upper;
    const KnotList &lo = knots.lower;
    IntervalCursor<> upper(up.x, up.count, t, n, SampledKnots{up.at, knots.first, knots.first, up.listed});
    IntervalCursor<> lower(lo.x, lo.count, t, n, SampledKnots{lo.at, knots.first, knots.first, lo.listed});
    upper.seek(begin);
    lower.seek(begin);
    const std::size_t stride = static_cast<std::size_t>(N);
    for (int i = begin; i < end;) {
        const int eu = upper.reach(i);
        const int el = lower.reach(i);
        int stop = eu < el ? eu : el;
        if (stop > end) stop = end;
        const Piece pu(up, upper, z, N);
        const Piece pl(lo, lower, z, N);
        for (int j = i; j < stop; ++j) {
            const Piece::Weights wu = pu.at(t[j]);
            const Piece::Weights wl = pl.at(t[j]);
            double *const out = acc + static_cast<std::size_t>(j) * stride;
            if (amplitude == nullptr) {
                for (int c = 0; c < N; ++c) out[c] += pu.value(wu, c) + pl.value(wl, c);
            } else {
                double squares = 0.0;
                for (int c = 0; c < N; ++c) {
                    const double u = pu.value(wu, c);
                    const double l = pl.value(wl, c);
                    out[c] += u + l;
                    squares += (u - l) * (u - l);
                }
                amplitude[j] += std::sqrt(squares);
            }
        }
        i = stop;
    }
}

}  // namespace emd::detail
