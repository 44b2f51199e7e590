// Natural cubic spline: the solve for the second derivatives and the
// evaluation by intervals, shared by `interpolation`, the fused envelope
// passes of the real drivers and the complex core.
//
// Evaluation works in the interval's own coordinates. With d = x[k],
// c = x[k + 1], h = c - d, B = (tau - d) / h and A = 1 - B,
//   s(tau) = A * (y[k] + (A^2 - 1) * M[k] * h^2 / 6)
//          + B * (y[k + 1] + (B^2 - 1) * M[k + 1] * h^2 / 6),
// the textbook form A*y0 + B*y1 + ((A^3 - A)*M0 + (B^3 - B)*M1)*h^2/6. It
// stays accurate however large the instants are (an expansion in powers of
// tau cancels catastrophically once tau is large against h), and at
// tau = x[k] it yields y[k] exactly.
#ifndef EMD_CORE_REAL_SPLINE_H
#define EMD_CORE_REAL_SPLINE_H

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace emd::detail {

// Second derivatives of the natural cubic spline through (x[k], y[k]),
// k < nk, by one forward sweep and one back substitution of the tridiagonal
// system.
// On entry: nk >= 2 knots with increasing x; d2 and sweep hold nk doubles.
// On exit: d2[0..nk-1] holds M (M[0] = M[nk-1] = 0), sweep[0..nk-2] the
// forward-elimination terms U (U[0] = 0).
void spline_second_derivatives(const double *x, const double *y, int nk, double *d2,
                               double *sweep) noexcept;

// The same for two splines at once (a: knots xa, ya, na into ma with
// scratch ua; b likewise), with the same results as two separate calls.
void spline_second_derivatives_pair(const double *xa, const double *ya, int na, double *ma, double *ua,
                                    const double *xb, const double *yb, int nb, double *mb,
                                    double *ub) noexcept;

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

    double value(double tau) const noexcept {
        const double b = (tau - left) * inv_h;
        const double a = 1.0 - b;
        return a * (y0 + (a * a - 1.0) * p0) + b * (y1 + (b * b - 1.0) * p1);
    }
};

// Walks the intervals of one spline along increasing instants. An instant
// tau belongs to the lowest interval k with tau < x[k + 1], but never to one
// above the last (nk - 2): instants before x[1] are extrapolated on the
// first interval, instants past the last knot on the last one, and an
// instant exactly on the last knot gets that knot's value. Only knots
// 0..nk-1 are ever read.
// Needs nk >= 2 and x, y, m (the second derivatives) alive while in use.
class SplineCursor {
public:
    SplineCursor(const double *x, const double *y, const double *m, int nk) noexcept
        : x_(x), y_(y), m_(m), last_(nk - 2) {
        interval_.load(x_, y_, m_, 0);
    }

    // Move to the interval of tau; instants must not decrease between calls.
    void seek(double tau) noexcept {
        int k = k_;
        while (k < last_ && !(tau < x_[k + 1])) ++k;
        if (k != k_) {
            k_ = k;
            interval_.load(x_, y_, m_, k);
        }
    }

    // Instants strictly below this one stay on the current interval and may
    // use value(); from it on, use value_checked() after seek().
    double bound() const noexcept { return interval_.right; }

    double value(double tau) const noexcept { return interval_.value(tau); }

    double value_checked(double tau) const noexcept {
        if (k_ == last_ && tau == interval_.right) return interval_.y1;
        return interval_.value(tau);
    }

private:
    const double *x_;
    const double *y_;
    const double *m_;
    int last_;
    int k_ = 0;
    SplineInterval interval_;
};

// Hands the instants i0..i1-1 of one spline to `use` a stretch at a time,
// starting from interval k (the interval of instant i0 - 1, or 0), and
// returns the interval reached: use(begin, end, interval) for the instants
// begin..end-1, all evaluated on that interval, so that the caller's loop
// over a stretch has no test per instant. An instant tau belongs to the
// lowest interval k with tau < x[k + 1], but never to one above the last
// (nk - 2): instants before x[1] are extrapolated on the first interval,
// instants past the last knot on the last one, and an instant exactly on the
// last knot gets that knot's value (as a stretch of its own on a constant).
// Only knots 0..nk-1 are ever read. Needs nk >= 2; t must not decrease.
template <class Use>
int walk_stretches(const double *x, const double *y, const double *m, int nk, const double *t, int i0, int i1,
                   int k, Use &use) noexcept {
    const int last = nk - 2;
    const double last_knot = x[nk - 1];
    SplineInterval interval;
    int i = i0;
    while (i < i1) {
        while (k < last && !(t[i] < x[k + 1])) ++k;
        interval.load(x, y, m, k);
        int j = i;
        if (k < last) {
            const double right = x[k + 1];
            while (j < i1 && t[j] < right) ++j;
        } else {
            while (j < i1 && t[j] < last_knot) ++j;
            if (j == i) {
                // On or past the last knot.
                if (t[i] == last_knot) {
                    // A = 1, B = 0 at tau: the knot's value exactly.
                    SplineInterval knot;
                    knot.left = t[i];
                    knot.right = t[i];
                    knot.y0 = y[nk - 1];
                    use(i, i + 1, knot);
                } else {
                    use(i, i + 1, interval);
                }
                ++i;
                continue;
            }
        }
        use(i, j, interval);
        i = j;
    }
    return k;
}

// All n instants of one spline, as walk_stretches hands them.
template <class Use>
void for_each_stretch(const double *x, const double *y, const double *m, int nk, const double *t, int n,
                      Use use) noexcept {
    walk_stretches(x, y, m, nk, t, 0, n, 0, use);
}

// The same stretches, when the knots are a list of extrema extended by two
// mirrored knots at each end and at[j] is the sample whose instant is knot
// 2 + j (j < found, at increasing): between the first and the last listed
// extremum every stretch then runs from one listed sample to the next, with
// no instant compared. Anything else (another extension, a knot not on its
// sample, mirrored knots the walk does not pass by the first extremum) is
// walked instant by instant as above.
template <class Use>
void for_each_stretch_at(const double *x, const double *y, const double *m, int nk, const double *t, int n,
                         const int *at, int found, Use use) noexcept {
    if (found < 2 || nk != found + 4 || !(at[0] >= 0 && at[found - 1] < n) || !(x[2] == t[at[0]]) ||
        !(x[nk - 3] == t[at[found - 1]])) {
        walk_stretches(x, y, m, nk, t, 0, n, 0, use);
        return;
    }
    const int first = at[0];
    int k = walk_stretches(x, y, m, nk, t, 0, first, 0, use);
    {
        // The interval of the first listed extremum, by the walk's own rule.
        const int last = nk - 2;
        int kk = k;
        while (kk < last && !(t[first] < x[kk + 1])) ++kk;
        if (kk != 2) {
            walk_stretches(x, y, m, nk, t, first, n, k, use);
            return;
        }
    }
    SplineInterval interval;
    for (int j = 0; j + 1 < found; ++j) {
        interval.load(x, y, m, 2 + j);
        use(at[j], at[j + 1], interval);
    }
    walk_stretches(x, y, m, nk, t, at[found - 1], n, found, use);
}

// out[i] = the spline at t[i], i < n, for nk >= 2 knots with second
// derivatives m; t must not decrease.
void spline_evaluate(double *out, const double *x, const double *y, const double *m, int nk,
                     const double *t, int n) noexcept;

// The values of one interval's cubic over a stretch of instants.
inline void evaluate_stretch(double *__restrict out, const double *__restrict t, int begin, int end,
                             const SplineInterval &c) noexcept {
    const SplineInterval k = c;
    for (int i = begin; i < end; ++i) out[i] = k.value(t[i]);
}

}  // namespace emd::detail

#endif  // EMD_CORE_REAL_SPLINE_H
