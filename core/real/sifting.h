// The hot path of the real sifting loop: the chain of `mean_and_amplitude`
// and the subtraction of the mean, in fewer passes over the signal. Every
// routine here gives bit for bit what the chain of exported routines gives.
#ifndef EMD_CORE_REAL_SIFTING_H
#define EMD_CORE_REAL_SIFTING_H

#include <cstddef>

#include "emd_c.h"

namespace emd::detail {

// Appends extrema from slot 2 with the tests of `extr`; finish() stores the
// counts.
class ExtremaWriter {
public:
    explicit ExtremaWriter(extr_record &record) noexcept : record_(record) {}

    // The sample `here` at instant `tau`, between `before` and `after`.
    void test(double tau, double before, double here, double after) noexcept {
        if (here <= before && here <= after) {
            record_.min_time[mins_ + 2] = tau;
            record_.min_value[mins_ + 2] = here;
            ++mins_;
        }
        if (here >= before && here >= after) {
            record_.max_time[maxs_ + 2] = tau;
            record_.max_value[maxs_ + 2] = here;
            ++maxs_;
        }
    }

    void finish() noexcept {
        record_.min_count = mins_;
        record_.max_count = maxs_;
    }

private:
    extr_record &record_;
    int mins_ = 0;
    int maxs_ = 0;
};

// The same lists without a branch per sample, for the drivers' passes: each
// candidate is written to the slot after the last extremum and kept by
// raising the count. So the slot after the last extremum of each array may
// hold a sample that is no extremum; the extension never reads it (with the
// 7 extrema the mean routines require, it reads only listed extrema), so the
// envelopes are those of `extr`'s lists.
class FastExtremaWriter {
public:
    explicit FastExtremaWriter(extr_record &record) noexcept
        : min_time_(record.min_time + 2), min_value_(record.min_value + 2),
          max_time_(record.max_time + 2), max_value_(record.max_value + 2), record_(record) {}

    void test(double tau, double before, double here, double after) noexcept {
        const bool is_min = (here <= before) & (here <= after);
        const bool is_max = (here >= before) & (here >= after);
        min_time_[mins_] = tau;
        min_value_[mins_] = here;
        max_time_[maxs_] = tau;
        max_value_[maxs_] = here;
        mins_ += is_min;
        maxs_ += is_max;
    }

    void finish() noexcept {
        record_.min_count = static_cast<int>(mins_);
        record_.max_count = static_cast<int>(maxs_);
    }

private:
    double *min_time_, *min_value_, *max_time_, *max_value_;
    extr_record &record_;
    std::size_t mins_ = 0;
    std::size_t maxs_ = 0;
};

// Where the extrema listed in a record sit among the samples: max_at[j] is
// the sample of the maximum listed in slot 2 + j (before the mirror
// extension), min_at[j] likewise; maxs and mins are the counts found.
// Each array holds a count of samples.
struct ExtremaSamples {
    int *max_at = nullptr;
    int *min_at = nullptr;
    int maxs = 0;
    int mins = 0;
};

// The extrema of z as `extr` lists them into `record` (nothing written past
// the last one), with their samples into `at`. The tests run a block of
// samples at a time without a branch per sample; only the extrema found are
// written.
void find_extrema(const double *t, const double *z, int n, extr_record &record, ExtremaSamples &at) noexcept;

// An envelope for the means: `interpolation` through nk knots, except that
// nk = 0 gives NaN everywhere instead of leaving out as it was, so that the
// mean is defined by the call alone.
void envelope(double *out, const double *x, const double *y, int nk, const double *t, int n, double *d2,
              double *sweep) noexcept;

// The knots of one kind an envelope may use: none when the record has no
// extremum of one kind or the other (the mirror extension then leaves the
// record as it was, slots 0 and 1 unset, and neither envelope is defined:
// both are NaN, whatever the arrays held before).
inline int usable_knots(const extr_record &record, int count) noexcept {
    return record.min_count > 0 && record.max_count > 0 ? count : 0;
}

// Fewer than this many extrema in all and the signal has no envelopes.
constexpr int kFewestExtrema = 7;

inline bool too_few_extrema(const extr_record &record) noexcept {
    return record.min_count + record.max_count < kFewestExtrema;
}

// z[i] = x[i] for i < n, and the extrema of z as `extr` lists them, in one pass.
void copy_and_find_extrema(const double *t, const double *x, double *z, int n,
                           extr_record &record) noexcept;

// z[i] -= m[i] for i < n, then the extrema of z as `extr` lists them, in one pass.
void subtract_and_find_extrema(const double *t, double *z, const double *m, int n,
                               extr_record &record) noexcept;

// The same, with the samples of the extrema into `at` (by find_extrema).
void copy_and_find_extrema(const double *t, const double *x, double *z, int n, extr_record &record,
                           ExtremaSamples &at) noexcept;
void subtract_and_find_extrema(const double *t, double *z, const double *m, int n, extr_record &record,
                               ExtremaSamples &at) noexcept;

// Both envelopes through the knots of a record extended by
// `boundary_conditions`, evaluated as `interpolation` evaluates them: both
// spline solves side by side, the upper envelope into workspace.upper, then
// the lower one a stretch at a time, consumed at once. The second
// derivatives of the upper envelope end in spline_d2, those of the lower one
// in `lower` (spline_sweep and `upper` are the scratch of the solves).
//   envelopes_mean_amplitude: mean and amplitude as `mean_and_amplitude`
//   forms them;
//   envelopes_subtract_mean: z[i] -= that mean, as the driver subtracts it,
//   then the extrema of the new z into `next` (a record other than `knots`).
void envelopes_mean_amplitude(const double *t, int n, const extr_record &knots,
                              local_mean_record &workspace, double *mean, double *amplitude) noexcept;
void envelopes_subtract_mean(const double *t, int n, const extr_record &knots,
                             local_mean_record &workspace, double *z, extr_record &next) noexcept;

// The same results for knots whose listed extrema sit on the samples `at`
// says (as find_extrema leaves them, then extended by
// `boundary_conditions`): the stretches between extrema are known without
// comparing instants, and both envelopes are evaluated side by side, a run
// of instants on one interval of each at a time, without storing either
// (upper and spline_sweep end as the scratch of the solves).
// envelopes_subtract_mean lists the extrema of the new z with find_extrema,
// into `next` and `next_at`.
void envelopes_mean_amplitude(const double *t, int n, const extr_record &knots, const ExtremaSamples &at,
                              local_mean_record &workspace, double *mean, double *amplitude) noexcept;
void envelopes_subtract_mean(const double *t, int n, const extr_record &knots, const ExtremaSamples &at,
                             local_mean_record &workspace, double *z, extr_record &next,
                             ExtremaSamples &next_at) noexcept;

}  // namespace emd::detail

#endif  // EMD_CORE_REAL_SIFTING_H
