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

// One knot i (1 <= i <= nk - 2) of the forward sweep: m[i] and u[i] from
// their predecessors. left_slope holds the slope of interval i - 1 on entry
// and that of interval i on exit, so each slope is computed once. Every
// sweep of the library, paired or not, goes through this step, which keeps
// their results identical.
inline void spline_sweep_knot(const double *x, const double *y, double *m, double *u, double &left_slope,
                              int i) noexcept {
    const double span = x[i + 1] - x[i - 1];
    const double sigma = (x[i] - x[i - 1]) / span;
    const double p = sigma * m[i - 1] + 2.0;
    m[i] = (sigma - 1.0) / p;
    const double right_slope = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
    const double delta = right_slope - left_slope;
    u[i] = (6.0 * delta / span - sigma * u[i - 1]) / p;
    left_slope = right_slope;
}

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

// The stretches of walk_stretches one at a time, for walking two splines
// side by side: next() gives the stretch after the last one given (the
// first begins at instant 0, each begins where the one before ended, the
// last ends at n), false once all n instants are given.
// When the knots are a list of extrema extended by two mirrored knots at
// each end and at[j] is the sample whose instant is knot 2 + j (j < found,
// at increasing), every stretch between the first and the last listed
// extremum runs from one listed sample to the next, with no instant
// compared. Anything else (another extension, a knot not on its sample,
// mirrored knots the walk does not pass by the first extremum) is walked
// instant by instant.
class StretchWalk {
public:
    StretchWalk(const double *x, const double *y, const double *m, int nk, const double *t, int n, const int *at,
                int found) noexcept
        : x_(x), y_(y), m_(m), t_(t), n_(n), at_(at), found_(found), last_(nk - 2), last_knot_(x[nk - 1]) {
        if (found < 2 || nk != found + 4 || !(at[0] >= 0 && at[found - 1] < n) || !(x[2] == t[at[0]]) ||
            !(x[nk - 3] == t[at[found - 1]])) {
            stage_ = Stage::rest;
            bound_ = n;
        } else {
            stage_ = Stage::head;
            bound_ = at[0];
        }
    }

    bool next(int &begin, int &end, SplineInterval &interval) noexcept {
        for (;;) {
            if (stage_ == Stage::middle) {
                if (j_ + 1 < found_) {
                    interval.load(x_, y_, m_, 2 + j_);
                    begin = at_[j_];
                    end = at_[j_ + 1];
                    ++j_;
                    return true;
                }
                // The tail, from the last listed extremum on.
                stage_ = Stage::rest;
                i_ = at_[found_ - 1];
                k_ = found_;
                bound_ = n_;
            }
            if (i_ < bound_) {
                step(begin, end, interval);
                return true;
            }
            if (stage_ != Stage::head) return false;
            // The interval of the first listed extremum, by the walk's own rule.
            int kk = k_;
            while (kk < last_ && !(t_[i_] < x_[kk + 1])) ++kk;
            if (kk == 2) {
                stage_ = Stage::middle;
            } else {
                stage_ = Stage::rest;
                bound_ = n_;
            }
        }
    }

private:
    enum class Stage { head, middle, rest };

    // One stretch of the walk instant by instant from i_, as walk_stretches.
    void step(int &begin, int &end, SplineInterval &interval) noexcept {
        const double *const t = t_;
        const int i = i_;
        while (k_ < last_ && !(t[i] < x_[k_ + 1])) ++k_;
        interval.load(x_, y_, m_, k_);
        int j = i;
        if (k_ < last_) {
            const double right = x_[k_ + 1];
            while (j < bound_ && t[j] < right) ++j;
        } else {
            while (j < bound_ && t[j] < last_knot_) ++j;
            if (j == i) {
                // On or past the last knot.
                if (t[i] == last_knot_) {
                    // A = 1, B = 0 at tau: the knot's value exactly.
                    SplineInterval knot;
                    knot.left = t[i];
                    knot.right = t[i];
                    knot.y0 = y_[last_ + 1];
                    interval = knot;
                }
                j = i + 1;
            }
        }
        begin = i;
        end = j;
        i_ = j;
    }

    const double *x_, *y_, *m_, *t_;
    int n_;
    const int *at_;
    int found_;
    int last_;
    double last_knot_;
    Stage stage_;
    int bound_;  // end of the current stage's instants
    int i_ = 0;  // next instant of a walk instant by instant
    int k_ = 0;  // its interval
    int j_ = 0;  // next listed extremum of the middle
};

// Two splines over the same instants: use(begin, end, a, b) for runs of
// instants on one interval a of the first and one interval b of the second,
// each as its StretchWalk hands them.
template <class Use>
void for_each_common_stretch(StretchWalk &first, StretchWalk &second, int n, Use use) noexcept {
    int a_begin = 0, a_end = 0, b_begin = 0, b_end = 0;
    SplineInterval a, b;
    if (n <= 0 || !first.next(a_begin, a_end, a) || !second.next(b_begin, b_end, b)) return;
    int i = 0;
    while (i < n) {
        const int end = a_end < b_end ? a_end : b_end;
        use(i, end, a, b);
        i = end;
        if (i >= n) break;
        if (a_end == i && !first.next(a_begin, a_end, a)) break;
        if (b_end == i && !second.next(b_begin, b_end, b)) break;
    }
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
