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

// Walks both envelopes along the instants and hands (i, upper, lower) to
// `use` for every sample, evaluating each as `interpolation` does.
template <class Use>
void walk_envelopes(const double *t, int n, const extr_record &record, local_mean_record &workspace,
                    Use use) noexcept {
    const int nmax = record.max_count;
    const int nmin = record.min_count;
    double *const upper_m = workspace.spline_d2;
    double *const lower_m = workspace.lower;
    spline_second_derivatives(record.max_time, record.max_value, nmax, upper_m, workspace.spline_sweep);
    spline_second_derivatives(record.min_time, record.min_value, nmin, lower_m, workspace.spline_sweep);
    SplineCursor upper(record.max_time, record.max_value, upper_m, nmax);
    SplineCursor lower(record.min_time, record.min_value, lower_m, nmin);
    int i = 0;
    while (i < n) {
        const double tau = t[i];
        upper.seek(tau);
        lower.seek(tau);
        const double upper_bound = upper.bound();
        const double lower_bound = lower.bound();
        if (!(tau < upper_bound) || !(tau < lower_bound)) {
            // On or past the last knot of one of them.
            use(i, upper.value_checked(tau), lower.value_checked(tau));
            ++i;
            continue;
        }
        const double bound = upper_bound < lower_bound ? upper_bound : lower_bound;
        for (; i < n && t[i] < bound; ++i) use(i, upper.value(t[i]), lower.value(t[i]));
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
    // The extremum test of sample i - 1 waits for the new z[i].
    FastExtremaWriter found(next);
    double before = 0.0, here = 0.0;
    walk_envelopes(t, n, knots, workspace, [&](int i, double up, double low) {
        const double after = z[i] - (low + up) * 0.5;
        z[i] = after;
        if (i >= 2) found.test(t[i - 1], before, here, after);
        before = here;
        here = after;
    });
    found.finish();
}

}  // namespace emd::detail
