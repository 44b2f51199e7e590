// emd_envelopes: a signal's upper and lower envelopes as one sifting
// iteration forms them, for callers who want to look at them.
#include <climits>
#include <new>

#include "core/alloc.h"
#include "core/real/sifting.h"
#include "core/spline/shaped.h"
#include "driver/instants.h"
#include "emd.h"
#include "emd_core.h"
#include "options/argument_rules.h"

namespace {

// The records of one envelope pair, freed whatever happens.
struct Records {
    extr_record extrema;
    local_mean_record envelopes;
    emd::detail::HeapArray<double> instants;
    // A constructor cannot return a status, so the caller must test the records' pointers before
    // using them.
    explicit Records(int size) noexcept : extrema(init_extr(size)), envelopes(init_local_mean(size)) {}
    ~Records() {
        free_extr(extrema);
        free_local_mean(envelopes);
    }
    // A copy would hold the same pointers and free them a second time.
    Records(const Records &) = delete;
    Records &operator=(const Records &) = delete;
};

}  // namespace

extern "C" EMD_ENGINE_API int emd_envelopes(const double *t, const double *x, size_t n, int spline, double *upper,
                                            double *lower) noexcept {
    using namespace emd::detail;
    using emd::options::accepts, emd::options::rule, emd::options::Argument;
    if (x == nullptr || upper == nullptr || lower == nullptr) return EMD_ERR_ARGUMENT;
    if (!accepts(rule(Argument::spline), spline)) return EMD_ERR_ARGUMENT;
    // The bound keeps count + 4, the size of the records below, within an int.
    if (n == 0 || n > static_cast<size_t>(INT_MAX - 4)) return EMD_ERR_SIZE;
    if (t != nullptr && !instants_valid(t, n)) return EMD_ERR_INSTANTS;
    const int count = static_cast<int>(n);
    Records r(count + 4);
    if (r.extrema.min_time == nullptr || r.envelopes.lower == nullptr) return EMD_ERR_NO_MEMORY;
    if (t == nullptr) {
        r.instants = HeapArray<double>(n);
        if (!r.instants) return EMD_ERR_NO_MEMORY;
        for (size_t i = 0; i < n; ++i) r.instants[i] = static_cast<double>(i);
        t = r.instants.get();
    }
    extr(t, x, count, &r.extrema);
    // Tested before the boundary step and before any output is written, so a signal with too few
    // extrema leaves upper and lower untouched.
    if (too_few_extrema(r.extrema)) return EMD_ERR_ARGUMENT;
    boundary_conditions(t, x, count, &r.extrema);
    const extr_record &e = r.extrema;
    // Both envelopes use the same two scratch arrays, so they must be formed one after the other.
    double *d2 = r.envelopes.spline_d2, *sweep = r.envelopes.spline_sweep;
    // Counted only after boundary_conditions, which is given the record to change; counts taken
    // earlier could miss its effect. The two sides may differ in their number of knots.
    const int upper_knots = usable_knots(e, e.max_count), lower_knots = usable_knots(e, e.min_count);
    // The natural spline has its own routine, which takes the output array first; shaped_envelope
    // takes it after count.
    if (spline == EMD_SPLINE_NATURAL) {
        envelope(upper, e.max_time, e.max_value, upper_knots, t, count, d2, sweep);
        envelope(lower, e.min_time, e.min_value, lower_knots, t, count, d2, sweep);
    } else {
        const auto kind = static_cast<SplineKind>(spline);
        shaped_envelope(kind, e.max_time, e.max_value, upper_knots, t, count, upper, d2, sweep);
        shaped_envelope(kind, e.min_time, e.min_value, lower_knots, t, count, lower, d2, sweep);
    }
    return EMD_OK;
}
