// Fused passes of the real sifting loop (see sifting.h).
#include "core/real/sifting.h"

#include <cstddef>
#include <limits>

#include "core/real/spline.h"

namespace emd::detail {

void copy_and_find_extrema(const double *t, const double *x, double *z, int n,
                           extr_record &record) noexcept {
    FastExtremaWriter found(record);
    for (int i = 0; i < n && i < 2; ++i) z[i] = x[i];
    for (int i = 1; i < n - 1; ++i) {
        z[i + 1] = x[i + 1];
        found.test(t[i], x[i - 1], x[i], x[i + 1]);
    }
    found.finish();
}

void subtract_and_find_extrema(const double *t, double *z, const double *m, int n,
                               extr_record &record) noexcept {
    FastExtremaWriter found(record);
    for (int i = 0; i < n && i < 2; ++i) z[i] -= m[i];
    if (n > 2) {
        double before = z[0];
        double here = z[1];
        for (int i = 1; i < n - 1; ++i) {
            const double after = z[i + 1] - m[i + 1];
            z[i + 1] = after;
            found.test(t[i], before, here, after);
            before = here;
            here = after;
        }
    }
    found.finish();
}

namespace {

// One spline walked along increasing instants without a branch per sample:
// the interval coefficients are made a block at a time, and each instant
// moves the cursor on by at most one interval unless a rare slow step is
// needed (several knots between two instants, or the end of the block).
// Gives the intervals and the values of SplineCursor.
class SplineLane {
public:
    SplineLane(const double *x, const double *y, const double *m, int nk) noexcept
        : x_(x), y_(y), m_(m), last_(nk - 2) {
        fill(0);
    }

    void step(double tau) noexcept {
        j_ += tau >= right_[j_] ? 1 : 0;
        if (tau >= right_[j_]) slow_step(tau);
    }

    double value(double tau) const noexcept {
        const double s = tau - left_[j_];
        return c0_[j_] + s * (c1_[j_] + s * (c2_[j_] + s * c3_[j_]));
    }

    // value(), except that an instant exactly on the last knot gets its value.
    double value_checked(double tau) const noexcept {
        if (base_ + j_ == last_ && tau == x_[last_ + 1]) return y_[last_ + 1];
        return value(tau);
    }

    double last_knot() const noexcept { return x_[last_ + 1]; }

private:
    static constexpr int kBlock = 256;

    void slow_step(double tau) noexcept {
        for (;;) {
            if (j_ == filled_) {
                fill(base_ + filled_);
                continue;
            }
            if (!(tau >= right_[j_])) return;
            ++j_;
        }
    }

    // Intervals first .. first + kBlock - 1 (at most the last). The right end
    // of the last interval is +inf (nothing lies beyond it), and the slot
    // after the block is -inf, so that reaching it takes the slow step.
    void fill(int first) noexcept {
        base_ = first;
        filled_ = last_ + 1 - first < kBlock ? last_ + 1 - first : kBlock;
        SplineInterval interval;
        for (int j = 0; j < filled_; ++j) {
            const int k = first + j;
            interval.load(x_, y_, m_, k);
            left_[j] = interval.left;
            c0_[j] = interval.c0;
            c1_[j] = interval.c1;
            c2_[j] = interval.c2;
            c3_[j] = interval.c3;
            right_[j] = k == last_ ? std::numeric_limits<double>::infinity() : interval.right;
        }
        right_[filled_] = -std::numeric_limits<double>::infinity();
        j_ = 0;
    }

    const double *x_, *y_, *m_;
    int last_;
    int base_ = 0;
    int filled_ = 0;
    int j_ = 0;
    double left_[kBlock], c0_[kBlock], c1_[kBlock], c2_[kBlock], c3_[kBlock];
    double right_[kBlock + 1];
};

// Both envelopes of an extended record, walked along the instants and
// evaluated as `interpolation` evaluates them.
class Envelopes {
public:
    Envelopes(const double *t, int n, const extr_record &record, local_mean_record &workspace) noexcept
        : upper_(solve(record, workspace), record.max_count),
          lower_(Knots{record.min_time, record.min_value, workspace.lower}, record.min_count) {
        // Instants from `end_` on lie on or past the last knot of one envelope.
        const double last = upper_.last_knot() < lower_.last_knot() ? upper_.last_knot() : lower_.last_knot();
        end_ = n;
        while (end_ > 0 && !(t[end_ - 1] < last)) --end_;
    }

    // The envelopes at sample i, instant tau (samples in increasing order).
    void values(int i, double tau, double &up, double &low) noexcept {
        upper_.step(tau);
        lower_.step(tau);
        if (i < end_) {
            up = upper_.value(tau);
            low = lower_.value(tau);
        } else {
            up = upper_.value_checked(tau);
            low = lower_.value_checked(tau);
        }
    }

private:
    struct Knots {
        const double *x, *y, *m;
    };
    // Second derivatives of the upper envelope into spline_d2, of the lower
    // one into `lower`; the other two arrays are their scratch.
    static Knots solve(const extr_record &r, local_mean_record &w) noexcept {
        spline_second_derivatives_pair(r.max_time, r.max_value, r.max_count, w.spline_d2, w.spline_sweep,
                                       r.min_time, r.min_value, r.min_count, w.lower, w.upper);
        return {r.max_time, r.max_value, w.spline_d2};
    }

    struct Lane : SplineLane {
        Lane(Knots k, int nk) noexcept : SplineLane(k.x, k.y, k.m, nk) {}
    };
    Lane upper_;
    Lane lower_;
    int end_ = 0;
};

// Hands (i, upper, lower) to `use` for every sample.
template <class Use>
void walk_envelopes(const double *t, int n, const extr_record &record, local_mean_record &workspace,
                    Use use) noexcept {
    Envelopes both(t, n, record, workspace);
    for (int i = 0; i < n; ++i) {
        double up, low;
        both.values(i, t[i], up, low);
        use(i, up, low);
    }
}

}  // namespace

void envelopes_mean_amplitude(const double *t, int n, const extr_record &record,
                              local_mean_record &workspace, double *mean, double *amplitude) noexcept {
    walk_envelopes(t, n, record, workspace, [mean, amplitude](int i, double up, double low) {
        mean[i] = (low + up) * 0.5;
        amplitude[i] = (up - low) * 0.5;
    });
}

void envelopes_subtract_mean(const double *t, int n, const extr_record &knots,
                             local_mean_record &workspace, double *z, extr_record &next) noexcept {
    Envelopes both(t, n, knots, workspace);
    double *__restrict const out = z;
    const double *__restrict const at = t;
    // The extremum test of sample i - 1 waits for the new z[i]; the
    // candidate goes to the slot after the last extremum and stays when the
    // count is raised, as FastExtremaWriter does.
    double *__restrict const min_time = next.min_time + 2;
    double *__restrict const min_value = next.min_value + 2;
    double *__restrict const max_time = next.max_time + 2;
    double *__restrict const max_value = next.max_value + 2;
    std::size_t mins = 0, maxs = 0;
    double before = 0.0, here = 0.0;
    for (int i = 0; i < n; ++i) {
        const double tau = at[i];
        double up, low;
        both.values(i, tau, up, low);
        const double after = out[i] - (low + up) * 0.5;
        out[i] = after;
        if (i >= 2) {
            const double tau_here = at[i - 1];
            const bool is_min = (here <= before) & (here <= after);
            const bool is_max = (here >= before) & (here >= after);
            min_time[mins] = tau_here;
            min_value[mins] = here;
            max_time[maxs] = tau_here;
            max_value[maxs] = here;
            mins += is_min;
            maxs += is_max;
        }
        before = here;
        here = after;
    }
    next.min_count = static_cast<int>(mins);
    next.max_count = static_cast<int>(maxs);
}

}  // namespace emd::detail
