// One natural cubic spline evaluated into a block buffer, four instants at
// a time (one AVX register or two SSE2 ones, as the pass is built). Each
// lane does SplineInterval::value's operations on the interval the cursor
// gives, so each value is the one the scalar walk gives; a stretch costs
// its interval's terms once, and no test is made per sample.
#ifndef EMD_CORE_SPLINE_ENVELOPE_FILL_H
#define EMD_CORE_SPLINE_ENVELOPE_FILL_H

#include <cstring>
#include <type_traits>

#include "core/spline/cursor.h"

namespace emd::detail {

// Slots a fill may write past the samples it is asked for: a stretch's
// groups of four run on past its end, and the next stretch or fill writes
// them again.
constexpr int kFillSpill = 7;

using Quad = double __attribute__((vector_size(4 * sizeof(double))));

inline void load_instants(const double *t, int i, Quad &tau) noexcept { std::memcpy(&tau, t + i, sizeof tau); }
inline void load_instants(IndexInstants, int i, Quad &tau) noexcept {
    const Quad steps = {0.0, 1.0, 2.0, 3.0};
    tau = steps + static_cast<double>(i);
}

// Needs nk >= 2 knots and increasing instants (see IntervalCursor).
template <class Instants>
class EnvelopeFill {
public:
    EnvelopeFill(const double *x, const double *y, const double *m, int nk, Instants t, int n,
                 SampledKnots sampled) noexcept
        : x_(x), y_(y), m_(m), nk_(nk), n_(n), t_(t), cursor_(x, nk, t, n, sampled) {}

    // Starts the walk at sample i (before the first fill, and whenever the
    // next fill does not go on from where the last one ended).
    void seek(int i) noexcept {
        cursor_.seek(i);
        loaded_ = -1;
    }

    // The interval the walk is on: the fills from here on read the second
    // derivatives of its knots and of the knots above it only.
    int interval() const noexcept { return cursor_.interval(); }

    // out: the values of samples base .. base + len - 1, and up to
    // kFillSpill slots past them written over.
    void fill(int base, int len, double *out) noexcept {
        const int stop = base + len;
        for (int i = base; i < stop;) {
            const int end = cursor_.reach(i);
            if constexpr (std::is_same_v<Instants, IndexInstants>) {
                if (between_sampled_knots(cursor_.interval())) {
                    i = fill_between_sampled_knots(i, end, base, stop, out);
                    continue;
                }
            }
            const int e = end < stop ? end : stop;
            if (cursor_.on_last_knot()) {
                // SplineInterval's own terms for it: the knot's value as
                // the scalar walk forms it (a -0 knot gives +0).
                SplineInterval knot;
                knot.load(x_, y_, m_, cursor_, t_[i], nk_);
                out[i - base] = knot.value(t_[i]);
                loaded_ = -1;
                i = e;
                continue;
            }
            if (cursor_.interval() != loaded_) {
                loaded_ = cursor_.interval();
                c_.load(x_, y_, m_, loaded_);
            }
            stretch(c_, i, e, base, out);
            i = e;
        }
    }

private:
    // Samples i .. e - 1 of one interval's stretch into out (slot 0 for
    // sample base), and up to kFillSpill slots past e.
    void stretch(const SplineInterval c, int i, int e, int base, double *out) const noexcept {
        auto four = [&](int s) {
            Quad tau;
            load_instants(t_, s, tau);
            const Quad b = (tau - c.left) * c.inv_h;
            const Quad a = 1.0 - b;
            const Quad v = a * (c.y0 + (a * a - 1.0) * c.p0) + b * (c.y1 + (b * b - 1.0) * c.p1);
            std::memcpy(out + (s - base), &v, sizeof v);
        };
        int s = i;
        // The first eight instants of a stretch go whatever its length:
        // most stretches of the first IMFs are about that long, and a
        // loop exit that changes from stretch to stretch would be
        // mispredicted each time.
        if (s + 8 <= n_) {
            four(s);
            four(s + 4);
            s += 8;
        }
        // Groups of four while four instants are left in the signal.
        for (; s < e && s + 4 <= n_; s += 4) four(s);
        for (; s < e; ++s) out[s - base] = c.value(t_[s]);
    }

    // Whether interval k runs from one sampled knot to the next, not the
    // last interval: its stretch is then the samples from the sample of
    // knot k up to the sample of knot k + 1, which the walk need not find.
    bool between_sampled_knots(int k) const noexcept {
        const SampledKnots &s = cursor_.sampled();
        const int j = k - s.first;
        return j >= 0 && j + 1 < s.count && k < cursor_.last_interval();
    }

    // From sample i, on the current stretch (of interval k, ending at
    // `end`), interval after interval while each runs between sampled knots
    // that sit on their samples, up to sample `stop`; the walk then goes on
    // from where this ends. Each interval's terms are formed before the
    // stretch before it is evaluated, so the divisions leave the chain from
    // stretch to stretch. Returns the next sample to fill.
    int fill_between_sampled_knots(int i, int end, int base, int stop, double *out) noexcept {
        const SampledKnots &sampled = cursor_.sampled();
        auto at = [&sampled](int k) { return sampled.index[sampled.index_first + (k - sampled.first)]; };
        const int last_plain = sampled.first + sampled.count - 2 < cursor_.last_interval() - 1
                                   ? sampled.first + sampled.count - 2
                                   : cursor_.last_interval() - 1;
        int k = cursor_.interval();
        SplineInterval c;
        if (k == loaded_) {
            c = c_;
        } else {
            c.load(x_, y_, m_, k);
        }
        for (;;) {
            const int e = end < stop ? end : stop;
            // The next interval's terms, if the walk would take it here.
            const int next = k + 1;
            const int next_end = next <= last_plain ? at(next + 1) : 0;
            const bool plain_next =
                next <= last_plain && next_end > end && next_end < n_ && x_[next + 1] == static_cast<double>(next_end);
            SplineInterval following;
            if (plain_next) following.load(x_, y_, m_, next);
            stretch(c, i, e, base, out);
            if (end >= stop || !plain_next) {
                c_ = c;
                loaded_ = k;
                cursor_.resume(k, end);
                return e;
            }
            i = end;
            k = next;
            end = next_end;
            c = following;
        }
    }

    const double *x_;
    const double *y_;
    const double *m_;
    int nk_;
    int n_;
    Instants t_;
    IntervalCursor<Instants> cursor_;
    int loaded_ = -1;
    SplineInterval c_;
};

}  // namespace emd::detail

#endif  // EMD_CORE_SPLINE_ENVELOPE_FILL_H
