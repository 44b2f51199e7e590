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

// The terms of knot k in f: those of the interval from it to knot k + 1, and
// those of its row of the system.
enum Factor { kInverseStep = 0, kStepSquared = 1, kSigma = 2, kSixOverSpan = 3, kInversePivot = 4 };

// The rows at the knots lie far apart when the knots are dense: asked for
// this many knots ahead, so that the sweeps wait on memory less often.
constexpr int kRowsAhead = 8;

inline void prefetch_row(const double *row, int N) noexcept {
    __builtin_prefetch(row);
    __builtin_prefetch(row + N - 1);
}

// The cubic of one interval in the form the evaluation uses per sample:
// s(tau) = A y0 + B y1 + A (A^2 - 1) h^2/6 M0 + B (B^2 - 1) h^2/6 M1 with
// B = (tau - x[k]) / h, A = 1 - B; at an instant on the last knot A = 0, B = 1
// and both curvature terms vanish, which gives that knot's value.
struct Piece {
    const double *y0, *y1;
    const double *m0[kMostPanels], *m1[kMostPanels];  // knot k's and k + 1's row of each panel
    double left = 0.0, inv_h = 0.0, h2 = 0.0;
    bool on_knot = false;

    Piece(const KnotList &list, const IntervalCursor<> &at, const double *z, int N) noexcept {
        const int k = at.on_last_knot() ? list.count - 2 : at.interval();
        const std::size_t stride = static_cast<std::size_t>(N);
        const std::size_t count = static_cast<std::size_t>(list.count);
        y0 = z + static_cast<std::size_t>(list.at[k]) * stride;
        y1 = z + static_cast<std::size_t>(list.at[k + 1]) * stride;
        const bool ahead = k + 1 + kRowsAhead < list.count;
        if (ahead) prefetch_row(z + static_cast<std::size_t>(list.at[k + 1 + kRowsAhead]) * stride, N);
        for (int p = 0, c0 = 0; c0 < N; ++p, c0 += list.width) {
            const std::size_t w = static_cast<std::size_t>(N - c0 < list.width ? N - c0 : list.width);
            m0[p] = list.m + static_cast<std::size_t>(c0) * count + static_cast<std::size_t>(k) * w;
            m1[p] = m0[p] + w;
            if (ahead) prefetch_row(m1[p] + kRowsAhead * w, static_cast<int>(w));
        }
        on_knot = at.on_last_knot();
        if (!on_knot) {
            left = list.x[k];
            inv_h = list.f[kFactors * k + kInverseStep];
            h2 = list.f[kFactors * k + kStepSquared];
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
    // Channel c, the j-th of panel p.
    double value(const Weights &w, int c, int p, int j) const noexcept {
        return ((w.a * y0[c] + w.b * y1[c]) + w.ca * m0[p][j]) + w.cb * m1[p][j];
    }
};

// The projections, the sweeps and the evaluation are nearly all of the
// work: on x86-64 Linux they are compiled for the wider vector units too and
// the widest the processor has is chosen when the library loads. Only
// additions and multiplications, never fused, so every variant gives the
// same bits.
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

// Samples projected at a time: a short run, so that its samples (about 32
// kB) and the projections of the directions worked together stay in the
// first-level cache.
constexpr int kRunSamples = 256;

inline int run_samples(int N) noexcept {
    const int samples = 4096 / N;
    return samples < 8 ? 8 : samples > kRunSamples ? kRunSamples : samples;
}

// The extrema of a sequence given a value at a time, in sample order, by
// the rule of list_extrema_with_runs (core/runs.h): a run of equal values
// is one extremum at its middle sample when it lies above (below) both
// neighbours, a single sample one when at least (at most) both; a run
// touching an end is none.
class ExtremaScan {
public:
    // The run read starts at sample first with value v, after one of value
    // `before` (none when first is 0).
    void start(int first, double v, double before) noexcept {
        first_ = first;
        v_ = v;
        before_ = before;
    }

    // Sample i (the one after the last given) of value a; emit(kind, j) for
    // the run it ends when that is an extremum at sample j. True when a run
    // starts at sample i.
    template <class Emit>
    bool feed(int i, double a, Emit &&emit) noexcept {
        if (a == v_) return false;
        const int last = i - 1;
        if (first_ >= 1) {
            if (last > first_) {
                const int mid = first_ + (last - first_) / 2;
                if (v_ > before_ && v_ > a) emit(kRunMaxima, mid);
                if (v_ < before_ && v_ < a) emit(kRunMinima, mid);
            } else {
                if (v_ <= before_ && v_ <= a) emit(kRunMinima, first_);
                if (v_ >= before_ && v_ >= a) emit(kRunMaxima, first_);
            }
        }
        before_ = v_;
        v_ = a;
        first_ = i;
        return true;
    }
    double value() const noexcept { return v_; }  // that of the run being read

private:
    double before_ = 0.0, v_ = 0.0;
    int first_ = 0;
};

}  // namespace

EMD_WIDE_VECTORS
void find_segment_extrema(const double *t, const double *z, int n, int N, const double *const *directions,
                          int count, DirectionKnots *const *knots, int segment) noexcept {
    const std::size_t stride = static_cast<std::size_t>(N);
    auto project_at = [&](int g, int i) {
        return project(directions[g], z + static_cast<std::size_t>(i) * stride, N);
    };
    const int a = segment * kSegmentSamples;
    const int b = n - a < kSegmentSamples ? n : a + kSegmentSamples;
    ExtremaScan scan[kDirectionsAtOnce];
    int from[kDirectionsAtOnce];  // the first sample fed to the scan
    bool reading[kDirectionsAtOnce];
    int *found[kDirectionsAtOnce];
    for (int g = 0; g < count; ++g) {
        found[g] = knots[g]->found + 2 * segment;
        found[g][0] = found[g][1] = 0;
        reading[g] = n >= 3;
        if (!reading[g]) continue;
        // A run under way at the segment's start is the segment's before.
        int i = a;
        double v = project_at(g, i);
        double before = 0.0;
        if (i > 0) {
            before = project_at(g, i - 1);
            while (v == before && ++i < b) v = project_at(g, i);
            if (i == b) {
                reading[g] = false;
                continue;
            }
            if (i > a) before = project_at(g, i - 1);
        }
        scan[g].start(i, v, before);
        from[g] = i + 1;
    }
    double run[kDirectionsAtOnce][kRunSamples];
    const int per_run = run_samples(N);
    for (int at = a; at < n; at += per_run) {
        bool any = false;
        for (int g = 0; g < count; ++g) any = any || reading[g];
        if (!any) break;
        const int to = n - at < per_run ? n : at + per_run;
        for (int g = 0; g < count; ++g) {
            if (!reading[g]) continue;
            const int lo = from[g] > at ? from[g] : at;
            for (int i = lo; i < to; ++i) run[g][i - at] = project_at(g, i);
        }
        for (int g = 0; g < count; ++g) {
            if (!reading[g]) continue;
            DirectionKnots &k = *knots[g];
            int *const counts = found[g];
            auto emit = [&](int kind, int i) {
                KnotList &list = kind == kRunMaxima ? k.upper : k.lower;
                const int j = counts[kind]++;
                if (j >= k.segment_slots) return;
                const int slot = 2 + segment * k.segment_slots + j;
                list.x[slot] = t[i];
                list.v[slot] = scan[g].value();  // every sample of a run has its bits: a projection is never -0
                list.at[slot] = i;
            };
            const int lo = from[g] > at ? from[g] : at;
            for (int i = lo; i < to; ++i) {
                // The segment's last run ends where one starts past it.
                if (scan[g].feed(i, run[g][i - at], emit) && i >= b) {
                    reading[g] = false;
                    break;
                }
            }
        }
    }
}

void join_direction_knots(const double *t, const double *z, int n, int N, const double *direction,
                          DirectionKnots &knots) noexcept {
    const std::size_t stride = static_cast<std::size_t>(N);
    const int segments = knot_segments(n);
    const int share = knots.segment_slots;
    KnotList &up = knots.upper;
    KnotList &lo = knots.lower;
    knots.usable = false;
    knots.overflow = false;
    int listed[2] = {0, 0};
    for (int s = 0; s < segments; ++s)
        for (int kind : {kRunMinima, kRunMaxima}) {
            const int found = knots.found[2 * s + kind];
            if (found > share) knots.overflow = true;
            if (!knots.overflow && s > 0) {
                KnotList &list = kind == kRunMaxima ? up : lo;
                const int to = 2 + listed[kind], from = 2 + s * share;
                for (int j = 0; j < found; ++j) {
                    list.x[to + j] = list.x[from + j];
                    list.v[to + j] = list.v[from + j];
                    list.at[to + j] = list.at[from + j];
                }
            }
            listed[kind] += found;
        }
    lo.listed = listed[kRunMinima];
    up.listed = listed[kRunMaxima];
    if (knots.overflow || lo.listed + up.listed < kFewestExtrema) return;
    auto value = [&](int i) { return project(direction, z + static_cast<std::size_t>(i) * stride, N); };
    const int S = extend_ends(EndKind{lo.x, lo.v, lo.at}, EndKind{up.x, up.v, up.at}, lo.listed, up.listed, t[0],
                              value(0), t[n - 1], value(n - 1), n);
    if (S == 0) return;
    knots.first = S;
    lo.count = lo.listed + 2 * S;
    up.count = up.listed + 2 * S;
    knots.usable = true;
}

void factor_knots(KnotList &list) noexcept {
    const int nk = list.count;
    const double *x = list.x;
    double *coef = list.v;  // the sweep's (sigma - 1) / p of each knot
    double *f = list.f;
    for (int k = 0; k + 1 < nk; ++k) {
        const double h = x[k + 1] - x[k];
        f[kFactors * k + kInverseStep] = 1.0 / h;
        f[kFactors * k + kStepSquared] = h * h / 6.0;
    }
    coef[0] = 0.0;
    for (int i = 1; i + 1 < nk; ++i) {
        const double span = x[i + 1] - x[i - 1];
        const double sigma = (x[i] - x[i - 1]) / span;
        const double p = sigma * coef[i - 1] + 2.0;
        coef[i] = (sigma - 1.0) / p;
        double *const here = f + kFactors * i;
        here[kSigma] = sigma;
        here[kSixOverSpan] = 6.0 / span;
        here[kInversePivot] = 1.0 / p;
    }
}

EMD_WIDE_VECTORS
void solve_channels(const double *z, int N, int c0, int c1, KnotList &list) noexcept {
    const int nk = list.count;
    const double *const coef = list.v;
    const double *const f = list.f;
    // The panel's rows: the sweep's terms, then the second derivatives.
    const std::size_t w = static_cast<std::size_t>(c1 - c0);
    double *const m = list.m + static_cast<std::size_t>(c0) * static_cast<std::size_t>(nk);
    const int cw = c1 - c0;
    const std::size_t stride = static_cast<std::size_t>(N);
    auto row = [&](int k) { return z + static_cast<std::size_t>(list.at[k]) * stride + c0; };
    for (int c = 0; c < cw; ++c) m[c] = 0.0;
    for (int i = 1; i + 1 < nk; ++i) {
        if (i + kRowsAhead < nk) prefetch_row(row(i + kRowsAhead), cw);
        const double *const terms = f + kFactors * i;
        const double r0 = f[kFactors * (i - 1) + kInverseStep], r1 = terms[kInverseStep];
        const double sigma = terms[kSigma], q = terms[kSixOverSpan], rp = terms[kInversePivot];
        const double *__restrict const y0 = row(i - 1);
        const double *__restrict const y1 = row(i);
        const double *__restrict const y2 = row(i + 1);
        const double *__restrict const before = m + static_cast<std::size_t>(i - 1) * w;
        double *__restrict const here = m + static_cast<std::size_t>(i) * w;
        for (int c = 0; c < cw; ++c) {
            const double delta = (y2[c] - y1[c]) * r1 - (y1[c] - y0[c]) * r0;
            here[c] = (delta * q - sigma * before[c]) * rp;
        }
    }
    double *const last = m + static_cast<std::size_t>(nk - 1) * w;
    for (int c = 0; c < cw; ++c) last[c] = 0.0;
    for (int k = nk - 2; k >= 0; --k) {
        const double *__restrict const above = m + static_cast<std::size_t>(k + 1) * w;
        double *__restrict const here = m + static_cast<std::size_t>(k) * w;
        const double g = coef[k];
        for (int c = 0; c < cw; ++c) here[c] = above[c] * g + here[c];
    }
}

namespace {

// acc (and amplitude) over samples i0 <= j < i1 of one piece of each
// envelope. Inlined into add_envelopes' variants; one panel (the common
// case) is its own loop, which the compiler vectorises over the channels.
template <bool kOnePanel>
inline void add_pieces(const Piece &pu, const Piece &pl, const double *t, int i0, int i1, int N, int width,
                       double *acc, double *amplitude) noexcept {
    const std::size_t stride = static_cast<std::size_t>(N);
    for (int j = i0; j < i1; ++j) {
        const Piece::Weights wu = pu.at(t[j]);
        const Piece::Weights wl = pl.at(t[j]);
        double *const out = acc + static_cast<std::size_t>(j) * stride;
        double squares = 0.0;
        for (int p = 0, c0 = 0; c0 < N; ++p, c0 += width) {
            const int cw = kOnePanel ? N : (N - c0 < width ? N - c0 : width);
            const int q = kOnePanel ? 0 : p;
            if (amplitude == nullptr) {
                for (int c = 0; c < cw; ++c)
                    out[c0 + c] += pu.value(wu, c0 + c, q, c) + pl.value(wl, c0 + c, q, c);
            } else {
                for (int c = 0; c < cw; ++c) {
                    const double u = pu.value(wu, c0 + c, q, c);
                    const double l = pl.value(wl, c0 + c, q, c);
                    out[c0 + c] += u + l;
                    squares += (u - l) * (u - l);
                }
            }
            if (kOnePanel) break;
        }
        if (amplitude != nullptr) amplitude[j] += std::sqrt(squares);
    }
}

}  // namespace

EMD_WIDE_VECTORS
void add_envelopes(const double *t, int n, int begin, int end, const DirectionKnots &knots, const double *z, int N,
                   double *acc, double *amplitude) noexcept {
    const KnotList &up = knots.upper;
    const KnotList &lo = knots.lower;
    IntervalCursor<> upper(up.x, up.count, t, n, SampledKnots{up.at, knots.first, knots.first, up.listed});
    IntervalCursor<> lower(lo.x, lo.count, t, n, SampledKnots{lo.at, knots.first, knots.first, lo.listed});
    upper.seek(begin);
    lower.seek(begin);
    const int width = up.width;  // the same panels in both lists
    for (int i = begin; i < end;) {
        const int eu = upper.reach(i);
        const int el = lower.reach(i);
        int stop = eu < el ? eu : el;
        if (stop > end) stop = end;
        const Piece pu(up, upper, z, N);
        const Piece pl(lo, lower, z, N);
        if (width >= N)
            add_pieces<true>(pu, pl, t, i, stop, N, width, acc, amplitude);
        else
            add_pieces<false>(pu, pl, t, i, stop, N, width, acc, amplitude);
        i = stop;
    }
}

}  // namespace emd::detail
