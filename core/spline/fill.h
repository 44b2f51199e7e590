// Splines of C coordinates on shared knots (an envelope curve has two, a
// real envelope one) evaluated into block buffers, two instants at a time
// with the interval's terms in both lanes: each lane does the scalar
// evaluation's operations, so each value is the one `interpolation` gives.
#ifndef EMD_CORE_SPLINE_FILL_H
#define EMD_CORE_SPLINE_FILL_H

#include <cstring>

#include "core/lanes.h"
#include "core/spline/cursor.h"

namespace emd::detail {

// Samples are handed on a block at a time.
constexpr int kWalkBlock = 512;

// Slots a fill may write past the samples it is asked for.
constexpr int kWalkSpill = 3;

// Needs nk >= 2 knots and increasing instants. A stretch goes four samples
// at a time (one AVX register, or two SSE2 ones, as the pass is built), the
// last four of it running up to three samples past it: the next stretch
// writes those samples again, so a buffer holds kWalkSpill values more than
// the samples it is filled for. Near the signal's end it goes in pairs.
template <int C>
class StretchFill {
public:
    // y[c], m[c]: the values and second derivatives of coordinate c.
    StretchFill(const double *x, const double *const (&y)[C], const double *const (&m)[C], int nk, const double *t,
                int n, SampledKnots sampled) noexcept
        : x_(x), last_(nk - 2), cursor_(x, nk, t, n, sampled) {
        for (int c = 0; c < C; ++c) {
            y_[c] = y[c];
            m_[c] = m[c];
        }
    }

    // Starts the walk at sample i (before the first fill, and whenever the
    // next fill does not go on from where the last one ended).
    void seek(int i) noexcept { cursor_.seek(i); }

    // out[c]: len + kWalkSpill values for samples base .. base + len - 1.
    void fill(const double *t, int n, int base, int len, double *const (&out)[C]) noexcept {
        const int stop = base + len;
        int i = base;
        while (i < stop) {
            const int end = cursor_.reach(i);
            const int e = end < stop ? end : stop;
            if (cursor_.on_last_knot()) {
                for (int c = 0; c < C; ++c) out[c][i - base] = y_[c][last_ + 1];
                ++i;
                continue;
            }
            if (cursor_.interval() != loaded_) load(cursor_.interval());
            int s = i;
            if (s + 4 <= n) {
                const Four one = {1.0, 1.0, 1.0, 1.0};
                for (; s < e && s + 4 <= n; s += 4) {
                    Four tau;
                    std::memcpy(&tau, t + s, sizeof tau);
                    const Four b = (tau - left4_) * inv_h4_;
                    const Four a = one - b;
                    const Four a2 = a * a - one;
                    const Four b2 = b * b - one;
                    for (int c = 0; c < C; ++c) {
                        const Four v = a * (y04_[c] + a2 * p04_[c]) + b * (y14_[c] + b2 * p14_[c]);
                        std::memcpy(out[c] + (s - base), &v, sizeof v);
                    }
                }
            }
            for (; s < e; s += 2) {
                if (s + 1 >= n) {
                    // The last sample of the signal, alone.
                    const double b = (t[s] - low(left_)) * low(inv_h_);
                    const double a = 1.0 - b;
                    const double a2 = a * a - 1.0;
                    const double b2 = b * b - 1.0;
                    for (int c = 0; c < C; ++c)
                        out[c][s - base] = a * (low(y0_[c]) + a2 * low(p0_[c])) + b * (low(y1_[c]) + b2 * low(p1_[c]));
                    break;
                }
                const Lanes tau = load_lanes(t + s);
                const Lanes b = (tau - left_) * inv_h_;
                const Lanes a = one() - b;
                const Lanes a2 = a * a - one();
                const Lanes b2 = b * b - one();
                for (int c = 0; c < C; ++c)
                    store_lanes(out[c] + (s - base), a * (y0_[c] + a2 * p0_[c]) + b * (y1_[c] + b2 * p1_[c]));
            }
            i = e;
        }
    }

private:
    using Four = double __attribute__((vector_size(4 * sizeof(double))));
    static Lanes one() noexcept { return splat(1.0); }

    // The terms of SplineInterval::load, coordinate by coordinate.
    void load(int k) noexcept {
        const double left = x_[k];
        const double h = x_[k + 1] - left;
        const double h2 = h * h / 6.0;
        left_ = splat(left);
        inv_h_ = splat(1.0 / h);
        left4_ = Four{left, left, left, left};
        const double inv_h = low(inv_h_);
        inv_h4_ = Four{inv_h, inv_h, inv_h, inv_h};
        for (int c = 0; c < C; ++c) {
            const double y0 = y_[c][k], y1 = y_[c][k + 1], p0 = m_[c][k] * h2, p1 = m_[c][k + 1] * h2;
            y0_[c] = splat(y0);
            y1_[c] = splat(y1);
            p0_[c] = splat(p0);
            p1_[c] = splat(p1);
            y04_[c] = Four{y0, y0, y0, y0};
            y14_[c] = Four{y1, y1, y1, y1};
            p04_[c] = Four{p0, p0, p0, p0};
            p14_[c] = Four{p1, p1, p1, p1};
        }
        loaded_ = k;
    }

    const double *x_;
    const double *y_[C];
    const double *m_[C];
    int last_;
    IntervalCursor<> cursor_;
    int loaded_ = -1;
    Lanes left_{}, inv_h_{};
    Lanes y0_[C]{}, y1_[C]{}, p0_[C]{}, p1_[C]{};
    // The same terms four wide.
    Four left4_{}, inv_h4_{};
    Four y04_[C]{}, y14_[C]{}, p04_[C]{}, p14_[C]{};
};

}  // namespace emd::detail

#endif  // EMD_CORE_SPLINE_FILL_H
