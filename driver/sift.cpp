#include "driver/sift.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "core/complex/complex_core.h"
#include "core/real/sifting.h"
#include "driver/criteria.h"
#include "driver/instants.h"
#include "driver/residue.h"
#include "parallel/complex_means.h"
#include "parallel/context.h"
#include "parallel/real_passes.h"
#include "parallel/shaped_complex_means.h"

namespace emd::detail {
namespace {

// The local means, each with the same four steps:
//   start(residue): the candidate is the residue, with its knots ready;
//     false when it has too few extrema for envelopes;
//   converged(plan, j): the stopping test on the candidate after j siftings;
//   sift_after_test(): subtract the mean the test used, ready the knots;
//   sift_fixed(): subtract the mean, ready the knots for another;
// the sift steps return false when the new candidate has too few extrema.

class RealMean {
public:
    RealMean(Workspace &w, const double *t, const Plan &plan) noexcept
        : w_(w), t_(t), n_(w.n()), spline_(plan.spline),
          fast_(plan.spline == SplineKind::natural || plan.spline == SplineKind::not_a_knot),
          ends_(plan.spline == SplineKind::not_a_knot ? SplineEnds::not_a_knot : SplineEnds::natural),
          context_{plan.threads, nullptr},
          s_number_(plan.ending == Ending::stopping_test && plan.criterion == EMD_S_NUMBER) {
        w_.pass.index_instants = plan.index_instants || instants_are_indices(t, n_, plan.threads);
    }

    // has_residue: the candidate already holds the residue.
    bool start(const double *residue, bool has_residue) noexcept {
        settled_ = 0;
        if (has_residue)
            find_extrema(t_, w_.z.get(), n_, w_.extrema, w_.samples, w_.pass, context_, crossings_wanted());
        else
            copy_and_find_extrema(t_, residue, w_.z.get(), n_, w_.extrema, w_.samples, w_.pass, context_,
                                  crossings_wanted());
        return knots_ready();
    }

    // The plan's criterion. The Cauchy and S-number answers come from the
    // candidate and its extrema, before its mean is formed (the S-number's
    // sign changes counted in the pass that found the extrema); the
    // threshold test is stop_sifting's, with its count of samples formed
    // block by block in the pass that forms mean and amplitude. Cauchy
    // reads the mean alone: its pass forms no amplitude and no count.
    bool converged(const Plan &plan, int j) noexcept {
        if (plan.criterion == EMD_CAUCHY && j >= 1 && last_sd_ < plan.sd) return true;
        if (plan.criterion == EMD_S_NUMBER && counts_settled(plan, j)) return true;
        double *const amplitude = plan.criterion == EMD_CAUCHY ? nullptr : w_.a.get();
        const long long outside =
            fast_ ? envelopes_mean_amplitude(t_, n_, w_.extrema, w_.samples, w_.envelopes, w_.m.get(), amplitude,
                                             plan.stop[0], w_.pass, context_, ends_)
                : shaped_mean_amplitude(plan.stop[0], amplitude);
        if (plan.criterion == EMD_CAUCHY) {
            last_sd_ = mean_to_candidate_energy(w_.m.get(), w_.z.get(), static_cast<std::size_t>(n_), plan.threads);
            return false;
        }
        if (plan.criterion == EMD_S_NUMBER) return false;
        const extr_record &r = w_.extrema;
        for (int k = 0; k < r.min_count; ++k)
            if (r.min_value[k] > 0) return false;
        for (int k = 0; k < r.max_count; ++k)
            if (r.max_value[k] < 0) return false;
        return !(static_cast<double>(outside) > static_cast<double>(n_) * plan.stop[1]);
    }

    bool sift_after_test() noexcept {
        subtract_and_find_extrema(t_, w_.z.get(), w_.m.get(), n_, w_.extrema, w_.samples, w_.pass, context_,
                                  crossings_wanted());
        return knots_ready();
    }

    // The mean is formed and subtracted in one pass, which lists the new
    // extrema in the spare record; the records then trade places. The last
    // iteration needs no knots for a next one.
    bool sift_fixed(bool last) noexcept {
        if (!fast_) {
            // The envelopes formed whole, then their mean subtracted in the
            // pass that finds the new extrema.
            shaped_envelopes();
            subtract_envelopes_and_find_extrema(t_, w_.z.get(), w_.envelopes.upper, w_.envelopes.lower, n_,
                                                w_.extrema, w_.samples, w_.pass, context_);
            return last || knots_ready();
        }
        envelopes_subtract_mean(t_, n_, w_.extrema, w_.samples, w_.envelopes, w_.z.get(), w_.spare,
                                w_.spare_samples, w_.pass, context_, ends_);
        std::swap(w_.extrema, w_.spare);
        std::swap(w_.samples, w_.spare_samples);
        return last || knots_ready();
    }

    const double *candidate() const noexcept { return w_.z.get(); }
    // The candidate, to be scaled before it is handed over; the next IMF
    // starts from the residue, not from it.
    double *candidate_to_hand_over() noexcept { return w_.z.get(); }

private:
    // The candidate after j siftings keeps the counts of the one before,
    // counts that differ by at most one, for the s_number-th time in a row.
    bool counts_settled(const Plan &plan, int j) noexcept {
        const long long extrema = static_cast<long long>(w_.samples.maxs) + w_.samples.mins;
        const long long crossings = crossings_;  // counted by the pass that found the extrema
        const bool same = j >= 1 && extrema == last_extrema_ && crossings == last_crossings_;
        settled_ = same && std::llabs(extrema - crossings) <= 1 ? settled_ + 1 : 0;
        last_extrema_ = extrema;
        last_crossings_ = crossings;
        return settled_ >= plan.s_number;
    }

    // Where the extrema passes count the candidate's sign changes: the
    // S-number criterion's, else nowhere.
    long long *crossings_wanted() noexcept { return s_number_ ? &crossings_ : nullptr; }

    bool knots_ready() noexcept {
        if (too_few_extrema(w_.extrema)) return false;
        boundary_conditions(t_, w_.z.get(), n_, &w_.extrema);
        return true;
    }

    // pchip and akima: both envelopes formed whole on the calling thread
    // (simple kernels; the natural and not-a-knot splines run the
    // vectorised passes).
    void shaped_envelopes() noexcept {
        const extr_record &r = w_.extrema;
        local_mean_record &e = w_.envelopes;
        shaped_envelope(spline_, r.max_time, r.max_value, usable_knots(r, r.max_count), t_, n_, e.upper, e.spline_d2,
                        e.spline_sweep);
        shaped_envelope(spline_, r.min_time, r.min_value, usable_knots(r, r.min_count), t_, n_, e.lower, e.spline_d2,
                        e.spline_sweep);
    }

    // Mean and amplitude as envelopes_mean_amplitude forms them, and its
    // count; a null amplitude: the mean alone, and 0.
    long long shaped_mean_amplitude(double threshold, double *amplitude) noexcept {
        shaped_envelopes();
        const double *upper = w_.envelopes.upper, *lower = w_.envelopes.lower;
        double *mean = w_.m.get();
        if (amplitude == nullptr) {
            for (int i = 0; i < n_; ++i) mean[i] = (lower[i] + upper[i]) * 0.5;
            return 0;
        }
        long long outside = 0;
        for (int i = 0; i < n_; ++i) {
            mean[i] = (lower[i] + upper[i]) * 0.5;
            amplitude[i] = (upper[i] - lower[i]) * 0.5;
            outside += std::fabs(mean[i]) > threshold * std::fabs(amplitude[i]) ? 1 : 0;
        }
        return outside;
    }

    Workspace &w_;
    const double *t_;
    int n_;
    SplineKind spline_;
    bool fast_;        // the spline runs the passes of real_passes.h
    SplineEnds ends_;  // their end rows
    Context context_;
    double last_sd_ = 0.0;  // Cauchy: the SD of the last sifting
    long long last_extrema_ = 0, last_crossings_ = 0;  // S-number: the last candidate's counts
    int settled_ = 0;  // S-number: siftings in a row that kept them
    bool s_number_;    // S-number: the extrema passes count the sign changes
    long long crossings_ = 0;  // into this
};

class ComplexMean {
public:
    // counts: 2 nbphases slots for the S-number criterion (else unused).
    ComplexMean(Workspace &w, const double *t, const Plan &plan, Diagnostics &d, long long *counts) noexcept
        : w_(w), t_(t), n_(w.n()), nbphases_(plan.nbphases), fixed_(plan.ending == Ending::fixed_iterations),
          spline_(plan.spline), context_{plan.threads, &d}, counts_(counts) {}

    bool start(const emd_complex *residue, bool has_residue) noexcept {
        emd_complex *z = w_.candidate.get();
        if (!has_residue)
            for (int j = 0; j < n_; ++j) z[j] = residue[j];
        settled_ = 0;
        if (spline_ != SplineKind::natural) return shaped_mean(!fixed_);
        return fixed_ ? mean_ahead() : mean_and_amplitude();
    }

    // The plan's criterion on the candidate, whose mean (and amplitude) is
    // formed. Cauchy: SD = sum |m|^2 / sum |h|^2 over the complex samples,
    // the SD of the sifting that this mean would make; S-number: the
    // counts of every direction's projection (see counts_settled).
    bool converged(const Plan &plan, int j) noexcept {
        if (plan.criterion == EMD_CAUCHY) {
            if (j >= 1 && last_sd_ < plan.sd) return true;
            last_sd_ = mean_to_candidate_energy(reinterpret_cast<const double *>(w_.mean.get()), candidate(),
                                                2 * static_cast<std::size_t>(n_), context_.threads);
            return false;
        }
        if (plan.criterion == EMD_S_NUMBER) return counts_settled(plan, j);
        return complex_threshold_met(w_.mean.get(), w_.amplitude.get(), n_, plan.stop);
    }

    // The test read the mean, so it is subtracted in a pass of its own.
    bool sift_after_test() noexcept {
        subtract_mean();
        return spline_ != SplineKind::natural ? shaped_mean(true) : mean_and_amplitude();
    }

    // The mean's last sums are formed as they are subtracted. After the last
    // iteration only its warnings and its answer on the extrema are part of
    // what a command reports: they come from the extrema alone.
    bool sift_fixed(bool last) noexcept {
        if (spline_ != SplineKind::natural) {
            subtract_mean();
            return last ? extrema_enough() : shaped_mean(false);
        }
        if (w_.kind() == MeanKind::complex_curves)
            subtract_pending_curves(t_, w_.candidate.get(), w_.mean.get(), n_, nbphases_, pending_, context_);
        else
            subtract_pending_projections(t_, w_.candidate.get(), w_.mean.get(), n_, nbphases_, pending_, context_);
        return last ? extrema_enough() : mean_ahead();
    }

    const double *candidate() const noexcept { return reinterpret_cast<const double *>(w_.candidate.get()); }
    double *candidate_to_hand_over() noexcept { return reinterpret_cast<double *>(w_.candidate.get()); }

private:
    void subtract_mean() noexcept {
        emd_complex *z = w_.candidate.get();
        const emd_complex *m = w_.mean.get();
        const int n = n_;
        context_.for_blocks(static_cast<std::size_t>(pass_blocks(n)), [=](std::size_t b, int) {
            const int begin = static_cast<int>(b) * kPassBlock;
            const int end = n - begin < kPassBlock ? n : begin + kPassBlock;
            for (int j = begin; j < end; ++j) {
                z[j].re -= m[j].re;
                z[j].im -= m[j].im;
            }
        });
    }

    ExtremaIndices indices() noexcept { return ExtremaIndices{w_.max_at.get(), w_.min_at.get()}; }

    // The splines other than the natural one, on a path of their own.
    bool shaped_mean(bool amplitude) noexcept {
        return shaped_complex_mean(w_.kind() == MeanKind::complex_curves, spline_, t_, w_.candidate.get(),
                                   w_.mean.get(), amplitude ? w_.amplitude.get() : nullptr, n_, nbphases_,
                                   &w_.extrema, &w_.envelopes, context_, &w_.directions) == 0;
    }

    bool mean_and_amplitude() noexcept {
        const int status =
            w_.kind() == MeanKind::complex_curves
                ? curves_mean_and_amplitude(t_, w_.candidate.get(), w_.mean.get(), w_.amplitude.get(), n_, nbphases_,
                                            &w_.extrema, &w_.envelopes, context_, &w_.directions)
                : projections_mean_and_amplitude(t_, w_.candidate.get(), w_.mean.get(), w_.amplitude.get(), n_,
                                                 nbphases_, &w_.extrema, &w_.envelopes, indices(), context_,
                                                 &w_.directions);
        return status == 0;
    }

    bool mean_ahead() noexcept {
        const int status =
            w_.kind() == MeanKind::complex_curves
                ? curves_mean_ahead(t_, w_.candidate.get(), w_.mean.get(), n_, nbphases_, &w_.extrema, &w_.envelopes,
                                    context_, &w_.directions, pending_)
                : projections_mean_ahead(t_, w_.candidate.get(), w_.mean.get(), n_, nbphases_, &w_.extrema,
                                         &w_.envelopes, indices(), context_, &w_.directions, pending_);
        return status == 0;
    }

    bool extrema_enough() noexcept {
        const int status =
            w_.kind() == MeanKind::complex_curves
                ? curves_extrema_enough(t_, w_.candidate.get(), n_, nbphases_, &w_.extrema, context_, &w_.directions)
                : projections_extrema_enough(t_, w_.candidate.get(), n_, nbphases_, &w_.extrema, &w_.envelopes,
                                             indices(), context_, &w_.directions);
        return status == 0;
    }

    // The S-number rule on every direction's projection: the candidate
    // after j siftings keeps, on each direction, the counts of extrema and
    // of zero crossings of the one before, counts that differ by at most
    // one there, for the s_number-th time in a row. A complex IMF is a
    // rotation: each of its projections is a real oscillation. The
    // extrema are those the kind's mean takes, listed into its records
    // (which the next mean forms again), directions side by side as the
    // means work them.
    bool counts_settled(const Plan &plan, int j) noexcept {
        const emd_complex *z = w_.candidate.get();
        const bool curves = w_.kind() == MeanKind::complex_curves;
        const int size = group_size(&w_.directions);
        const int threads = context_.threads_for(static_cast<std::size_t>(pass_blocks(n_)));
        bool same = j >= 1, close = true;
        for (int k0 = 0; k0 < nbphases_; k0 += size) {
            const int count = nbphases_ - k0 < size ? nbphases_ - k0 : size;
            long long found[2 * kDirectionGroup];
            auto count_direction = [&](std::size_t g, int) {
                DirectionRecord *own = g == 0 ? nullptr : &w_.directions[static_cast<int>(g) - 1];
                extr_record &ex = own == nullptr ? w_.extrema : own->extrema;
                const Direction direction = Direction::of(phase_angle(k0 + static_cast<int>(g), nbphases_));
                if (curves)
                    scan_complex_extrema(t_, z, direction, n_, &ex);
                else
                    project_with_extrema(t_, z, direction, n_,
                                         own == nullptr ? w_.envelopes.spline_d2 : own->envelopes.spline_d2, &ex);
                found[2 * g] = static_cast<long long>(ex.min_count) + ex.max_count;
                found[2 * g + 1] = projection_crossings(z, static_cast<std::size_t>(n_), direction, 1);
            };
            parallel_for(static_cast<std::size_t>(count), threads, count_direction);
            for (int g = 0; g < count; ++g) {
                const int k = k0 + g;
                same = same && counts_[2 * k] == found[2 * g] && counts_[2 * k + 1] == found[2 * g + 1];
                close = close && std::llabs(found[2 * g] - found[2 * g + 1]) <= 1;
                counts_[2 * k] = found[2 * g];
                counts_[2 * k + 1] = found[2 * g + 1];
            }
        }
        settled_ = same && close ? settled_ + 1 : 0;
        return settled_ >= plan.s_number;
    }

    Workspace &w_;
    const double *t_;
    int n_;
    int nbphases_;
    bool fixed_;
    SplineKind spline_;
    Context context_;
    // The fixed ending's mean of the candidate, all but its last sums.
    PendingGroup pending_;
    double last_sd_ = 0.0;         // Cauchy: the SD of the last sifting
    long long *counts_;            // S-number: the last candidate's counts, (extrema, crossings) per direction
    int settled_ = 0;              // S-number: siftings in a row that kept them
};

bool asks_to_stop(const Plan &plan, int found, int iterations) noexcept {
    return plan.progress != nullptr && plan.progress(plan.progress_user, found + 1, iterations) != 0;
}

// residue holds `doubles` doubles; the candidate of `mean` as many.
template <class Mean, class Sample>
SiftStatus decompose(Mean &mean, Sample *residue, std::size_t doubles, const Plan &plan, RowSink &sink) noexcept {
    double *const values = reinterpret_cast<double *>(residue);
    SiftStatus status = SiftStatus::done;
    // Samples on an unsafe scale are sifted scaled, each row scaled back
    // as it is handed over.
    const int shift = samples_shift(values, doubles, plan.threads);
    scale_samples(values, doubles, shift);
    ResidueHistory history;
    history.seen_before(values, doubles, plan.threads);
    bool candidate_has_residue = false;
    for (int found = 0; (plan.nb_imfs == 0 || found < plan.nb_imfs) && found < plan.max_imfs; ++found) {
        if (!mean.start(residue, candidate_has_residue)) break;
        // At most `cap` iterations; j of them done, stop_asked when the
        // progress callback asked to stop. Over many iterations an envelope
        // can feed on itself and the candidate grow without bound: it is
        // weighed at iterations 64, 128, 256, ... and at the end, and an
        // unbounded one is sifted again from the residue up to the last
        // power of two of iterations before, until it stays bounded.
        int j = 0;
        bool stop_asked = false, escaped = false;
        // The last weighing is of the final candidate, and the test for a
        // negligible IMF below reads the same extent.
        ImfExtent weighed;
        auto weigh = [&]() noexcept {
            weighed = imf_extent(mean.candidate(), values, doubles, plan.threads);
            return imf_escaped(weighed);
        };
        auto checkpoint = [&]() noexcept { return j >= 64 && (j & (j - 1)) == 0 && (escaped = weigh()); };
        auto sift = [&](int cap) noexcept {
            j = 0;
            escaped = false;
            if (plan.ending == Ending::stopping_test) {
                while (j < cap && !mean.converged(plan, j)) {
                    ++j;
                    const bool more = mean.sift_after_test();
                    if ((stop_asked = asks_to_stop(plan, found, j))) return;
                    if (!more || checkpoint()) break;
                }
            } else {
                while (j < cap) {
                    ++j;
                    const bool more = mean.sift_fixed(j == cap);
                    if ((stop_asked = asks_to_stop(plan, found, j))) return;
                    if (!more || checkpoint()) break;
                }
            }
            escaped = escaped || weigh();
        };
        sift(plan.ending == Ending::stopping_test ? plan.max_iterations
                                                  : std::min(plan.iterations, plan.max_iterations));
        while (escaped && !stop_asked && j > 1 && mean.start(residue, false))
            sift(static_cast<int>(std::bit_floor(static_cast<unsigned>(j - 1))));
        if (stop_asked) {
            status = SiftStatus::stopped;
            break;
        }
        // No sifting asked for (a fixed ending of 0 iterations), a candidate
        // that stayed unbounded, or an IMF that would leave the residue as
        // it is, exactly or to its last bit (it would be found again and
        // again): the decomposition is over and the candidate is dropped. A
        // residue that passes the stopping test as it is, is already an IMF
        // (a tone): it is kept with 0 iterations, unless the plan asks for
        // the earlier rule that ends there.
        const bool unsifted_ends = plan.ending == Ending::fixed_iterations || plan.unsifted_ends;
        if ((j == 0 && unsifted_ends) || escaped || negligible_imf(weighed) ||
            !imf_changes_residue(values, mean.candidate(), doubles, plan.threads))
            break;
        double *const imf = mean.candidate_to_hand_over();
        unsigned long long hash;
        if (shift == 0) {
            // The IMF handed over first, then one pass takes it out of the
            // residue and leaves the new residue in its place, where the
            // next IMF starts from.
            if (!sink.add(imf, j)) return SiftStatus::no_memory;
            hash = subtract_imf_and_hash(values, imf, imf, doubles, plan.threads);
            candidate_has_residue = true;
        } else {
            hash = subtract_imf_and_hash(values, imf, nullptr, doubles, plan.threads);
            scale_samples(imf, doubles, -shift);
            if (!sink.add(imf, j)) return SiftStatus::no_memory;
        }
        // Back to a residue it had: the IMFs would cycle for ever.
        if (history.seen_before(hash)) break;
    }
    scale_samples(values, doubles, -shift);
    if (!sink.add(values, 0)) return SiftStatus::no_memory;
    return status;
}

}  // namespace

SiftStatus sift_real(Workspace &workspace, const double *t, double *residue, const Plan &plan, RowSink &sink,
                     Diagnostics &) noexcept {
    // Indices are on a safe scale.
    if (!plan.index_instants) t = instants_on_a_safe_scale(t, workspace.n(), workspace.scaled_instants, plan.threads);
    if (t == nullptr) return SiftStatus::no_memory;
    RealMean mean(workspace, t, plan);
    return decompose(mean, residue, static_cast<std::size_t>(workspace.n()), plan, sink);
}

SiftStatus sift_complex(Workspace &workspace, const double *t, emd_complex *residue, const Plan &plan,
                        RowSink &sink, Diagnostics &diagnostics) noexcept {
    if (!plan.index_instants) t = instants_on_a_safe_scale(t, workspace.n(), workspace.scaled_instants, plan.threads);
    if (t == nullptr) return SiftStatus::no_memory;
    // The directions go in groups, each in records of its own, so that a
    // block of samples takes the sums of a whole group while it is in cache
    // (and several threads solve a group's directions side by side); the
    // sums are the same bits either way.
    const bool side_by_side = plan.nbphases > 1 && pass_blocks(workspace.n()) >= 3;
    if (side_by_side && !workspace.prepare_directions(plan.nbphases)) return SiftStatus::no_memory;
    HeapArray<long long> counts;
    if (plan.criterion == EMD_S_NUMBER && plan.ending == Ending::stopping_test) {
        counts = HeapArray<long long>(2 * static_cast<std::size_t>(plan.nbphases));
        if (!counts) return SiftStatus::no_memory;
    }
    ComplexMean mean(workspace, t, plan, diagnostics, counts.get());
    return decompose(mean, residue, 2 * static_cast<std::size_t>(workspace.n()), plan, sink);
}

SiftStatus sift_multivariate(MultivariateArrays &arrays, HeapArray<double> &scaled_instants, const double *t,
                             double *residue, const Plan &plan, RowSink &sink) noexcept {
    if (!plan.index_instants) t = instants_on_a_safe_scale(t, arrays.n(), scaled_instants, plan.threads);
    if (t == nullptr) return SiftStatus::no_memory;
    MultivariateMean mean(arrays, t, plan.ending == Ending::stopping_test, plan.stop[0], plan.max_iterations,
                          plan.threads);
    const std::size_t doubles = static_cast<std::size_t>(arrays.n()) * static_cast<std::size_t>(arrays.channels());
    return decompose(mean, residue, doubles, plan, sink);
}

}  // namespace emd::detail
