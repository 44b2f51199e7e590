// Fused passes of the real sifting loop (see sifting.h).
#include "core/real/sifting.h"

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

// Second derivatives of the upper envelope into spline_d2 and of the lower
// one into `lower` (spline_sweep and `upper` their scratch), then the upper
// envelope into `upper`; `use` gets the stretches of the lower envelope.
template <class Use>
void both_envelopes(const double *t, int n, const extr_record &r, local_mean_record &w, Use use) noexcept {
    spline_second_derivatives_pair(r.max_time, r.max_value, r.max_count, w.spline_d2, w.spline_sweep,
                                   r.min_time, r.min_value, r.min_count, w.lower, w.upper);
    double *const upper = w.upper;
    for_each_stretch(r.max_time, r.max_value, w.spline_d2, r.max_count, t, n,
                     [upper, t](int begin, int end, const SplineInterval &c) {
                         evaluate_stretch(upper, t, begin, end, c);
                     });
    for_each_stretch(r.min_time, r.min_value, w.lower, r.min_count, t, n, use);
}

}  // namespace

void envelopes_mean_amplitude(const double *t, int n, const extr_record &knots,
                              local_mean_record &workspace, double *mean, double *amplitude) noexcept {
    const double *const upper = workspace.upper;
    both_envelopes(t, n, knots, workspace, [=](int begin, int end, const SplineInterval &c) {
        const SplineInterval k = c;
        double *__restrict const m = mean;
        double *__restrict const a = amplitude;
        const double *__restrict const up = upper;
        const double *__restrict const at = t;
        for (int i = begin; i < end; ++i) {
            const double low = k.value(at[i]);
            m[i] = (low + up[i]) * 0.5;
            a[i] = (up[i] - low) * 0.5;
        }
    });
}

void envelopes_subtract_mean(const double *t, int n, const extr_record &knots,
                             local_mean_record &workspace, double *z, extr_record &next) noexcept {
    const double *const upper = workspace.upper;
    both_envelopes(t, n, knots, workspace, [=](int begin, int end, const SplineInterval &c) {
        const SplineInterval k = c;
        double *__restrict const out = z;
        const double *__restrict const up = upper;
        const double *__restrict const at = t;
        for (int i = begin; i < end; ++i) {
            const double low = k.value(at[i]);
            out[i] -= (low + up[i]) * 0.5;
        }
    });
    FastExtremaWriter found(next);
    for (int i = 1; i < n - 1; ++i) found.test(t[i], z[i - 1], z[i], z[i + 1]);
    found.finish();
}

}  // namespace emd::detail
