// The walk of a natural cubic spline's intervals along the instants, which
// can start at any sample, so that a pass over the samples can be split
// into blocks that each give the bits the whole walk gives.
//
// The rule: instant tau belongs to the lowest interval k with
// tau < x[k + 1], but never to one above the last (nk - 2). Instants before
// x[1] are extrapolated on the first interval, instants past the last knot
// on the last one, and an instant exactly on the last knot gets that knot's
// value. Only knots 0..nk-1 are ever read.
//
// Evaluation works in the interval's own coordinates. With d = x[k],
// c = x[k + 1], h = c - d, B = (tau - d) / h and A = 1 - B,
//   s(tau) = A * (y[k] + (A^2 - 1) * M[k] * h^2 / 6)
//          + B * (y[k + 1] + (B^2 - 1) * M[k + 1] * h^2 / 6),
// the textbook form A*y0 + B*y1 + ((A^3 - A)*M0 + (B^3 - B)*M1)*h^2/6. It
// stays accurate however large the instants are (an expansion in powers of
// tau cancels catastrophically once tau is large against h), and at
// tau = x[k] it yields y[k] exactly.
#ifndef EMD_CORE_SPLINE_CURSOR_H
#define EMD_CORE_SPLINE_CURSOR_H

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace emd::detail {

// Instants 0, 1, ..., n - 1 given by their index: t[i] is computed, the
// same double an array of them would hold, so a walk over such instants
// reads no array.
struct IndexInstants {
    double operator[](int i) const noexcept { return static_cast<double>(i); }
};

// Knots that are samples of the signal: knot first + j (j < count) sits on
// the sample index[index_first + j], at increasing samples, the knot's
// instant that sample's. Lets the walk find where a stretch ends, and where
// a block starts, without comparing the instants one by one.
struct SampledKnots {
    const int *index = nullptr;
    int index_first = 0;
    int first = 0;
    int count = 0;
};

// Walks the intervals of one spline (knots x, nk >= 2) along the instants
// t[0..n-1] a stretch at a time: a stretch is a run of samples on one
// interval, or a single sample exactly on the last knot.
// seek(i) starts the walk at any sample i; then reach(j), for j increasing
// from i, gives the end of the stretch holding sample j, beginning the
// next stretch when j has reached the end of the one before. Instants must
// not decrease. A walk sought past sample 0 also needs strictly increasing
// instants wherever it uses `sampled`. Instants: an array of them, or
// IndexInstants.
template <class Instants = const double *>
class IntervalCursor {
public:
    IntervalCursor(const double *x, int nk, Instants t, int n, SampledKnots sampled = {}) noexcept
        : x_(x), t_(t), n_(n), last_(nk - 2), sampled_(sampled) {
        // Only knots 0..nk-1 are read.
        const int room = nk - sampled.first;
        if (sampled_.count > room) sampled_.count = room > 0 ? room : 0;
    }

    void seek(int i) noexcept {
        k_ = i == 0 ? 0 : interval_of(t_[i]);
        end_ = i;
    }

    int reach(int i) noexcept {
        if (i >= end_) begin_stretch(i);
        return end_;
    }

    int interval() const noexcept { return k_; }
    // The end of the current stretch, the last interval and the sampled
    // knots the walk uses (their count clamped to the knots there are).
    int stretch_end() const noexcept { return end_; }
    int last_interval() const noexcept { return last_; }
    const SampledKnots &sampled() const noexcept { return sampled_; }
    // Goes on from a stretch of interval k (not the last one) ending at
    // sample `end`, found by the caller as the walk would find it.
    void resume(int k, int end) noexcept {
        k_ = k;
        end_ = end;
        on_knot_ = false;
    }
    // The current stretch is one sample exactly on the last knot.
    bool on_last_knot() const noexcept { return on_knot_; }

private:
    bool knot_below(int k, double tau) const noexcept { return tau < x_[k + 1]; }

    // The lowest interval k <= last with tau < x[k + 1], as the walk from
    // the first sample finds it: the knots before the sampled ones one by
    // one (a mirrored knot may lie anywhere), the sampled ones by their
    // samples (their instants increase with them), the rest one by one.
    int interval_of(double tau) const noexcept {
        const int first = sampled_.count > 0 ? sampled_.first : last_ + 1;
        int k = 0;
        for (; k < last_ && k + 1 < first; ++k)
            if (knot_below(k, tau)) return k;
        if (sampled_.count > 0 && k < last_) {
            // The first sampled knot past tau: the first sample past tau's.
            const int *const index = sampled_.index + sampled_.index_first;
            int lo = 0, hi = sampled_.count;
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (t_[index[mid]] > tau)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            bool listed = true;  // every sampled knot sits on its sample
            if (lo < sampled_.count && !(x_[first + lo] == t_[index[lo]])) listed = false;
            if (lo > 0 && !(x_[first + lo - 1] == t_[index[lo - 1]])) listed = false;
            if (!listed) {
                k = 0;
            } else if (lo < sampled_.count) {
                const int found = first + lo - 1;
                return found < last_ ? found : last_;
            } else {
                k = first + sampled_.count - 1;
            }
        }
        while (k < last_ && !knot_below(k, tau)) ++k;
        return k;
    }

    void begin_stretch(int i) noexcept {
        const Instants t = t_;
        const double tau = t[i];
        int k = k_;
        while (k < last_ && !(tau < x_[k + 1])) ++k;
        k_ = k;
        on_knot_ = false;
        const double right = x_[k + 1];
        if (k == last_ && !(tau < right)) {
            // On the last knot (the knot's value), or past it (extrapolated).
            on_knot_ = tau == right;
            end_ = i + 1;
            return;
        }
        const int q = k + 1 - sampled_.first;
        if (q >= 0 && q < sampled_.count) {
            const int p = sampled_.index[sampled_.index_first + q];
            if (p > i && p < n_ && t[p] == right) {
                int j = p;
                while (j > i + 1 && !(t[j - 1] < right)) --j;
                end_ = j;
                return;
            }
        }
        int j = i + 1;
        while (j < n_ && t[j] < right) ++j;
        end_ = j;
    }

    const double *x_;
    Instants t_;
    int n_;
    int last_;
    SampledKnots sampled_;
    int k_ = 0;
    int end_ = 0;
    bool on_knot_ = false;
};

// One interval's cubic, its coefficients computed once per interval.
struct SplineInterval {
    double left = 0;   // x[k]
    double right = 0;  // x[k + 1]
    double inv_h = 0;  // 1 / h
    double y0 = 0, y1 = 0;
    double p0 = 0, p1 = 0;  // M[k] * h^2 / 6, M[k + 1] * h^2 / 6

    void load(const double *x, const double *y, const double *m, int k) noexcept {
        left = x[k];
        right = x[k + 1];
        const double h = right - left;
#if defined(__SSE2__)
        // Both divisions in one instruction: 1 / h and h^2 / 6.
        const __m128d q = _mm_div_pd(_mm_set_pd(h * h, 1.0), _mm_set_pd(6.0, h));
        inv_h = _mm_cvtsd_f64(q);
        const double h2 = _mm_cvtsd_f64(_mm_unpackhi_pd(q, q));
#else
        inv_h = 1.0 / h;
        const double h2 = h * h / 6.0;
#endif
        y0 = y[k];
        y1 = y[k + 1];
        p0 = m[k] * h2;
        p1 = m[k + 1] * h2;
    }

    // The interval of the cursor's stretch: A = 1, B = 0 at an instant on
    // the last knot, which gives that knot's value.
    template <class Cursor>
    void load(const double *x, const double *y, const double *m, const Cursor &at, double tau, int nk) noexcept {
        if (at.on_last_knot()) {
            *this = SplineInterval{};
            left = right = tau;
            y0 = y[nk - 1];
        } else {
            load(x, y, m, at.interval());
        }
    }

    double value(double tau) const noexcept {
        const double b = (tau - left) * inv_h;
        const double a = 1.0 - b;
        return a * (y0 + (a * a - 1.0) * p0) + b * (y1 + (b * b - 1.0) * p1);
    }
};

// out[i] = the cubic spline with second derivatives m through nk >= 2
// knots (x, y) at t[i], i < n; t must not decrease.
inline void spline_evaluate(double *__restrict out, const double *x, const double *y, const double *m, int nk,
                            const double *__restrict t, int n) noexcept {
    IntervalCursor cursor(x, nk, t, n);
    cursor.seek(0);
    SplineInterval c;
    for (int i = 0; i < n;) {
        const int end = cursor.reach(i);
        c.load(x, y, m, cursor, t[i], nk);
        const SplineInterval k = c;
        for (; i < end; ++i) out[i] = k.value(t[i]);
    }
}

}  // namespace emd::detail

#endif  // EMD_CORE_SPLINE_CURSOR_H
