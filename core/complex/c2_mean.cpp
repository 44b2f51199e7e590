// Bivariate local mean, algorithm 2: on each of nbphases directions the
// projection is sifted as a real signal (real extrema, real mirror
// extension, two real envelopes) and the midpoint of its envelopes is
// turned back into a vector along that direction. Summed over the
// half-turn with the weight 2 / nbphases this gives back the mean vector.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/complex/complex_core.h"
#include "core/complex/complex_pass.h"
#include "core/complex/direction_records.h"
#include "core/real/sifting.h"
#include "core/complex/envelope_walk.h"
#include "core/complex/mean_kernels.h"
#include "core/lanes.h"
#include "core/runs.h"
#include "emd_core.h"

namespace emd::detail {

namespace {

// The pass of project_with_extrema: the projection, then its extrema as
// extr lists them.
void project_and_list(const double *t, const emd_complex *z, Direction direction, int n, double *proj,
                      extr_record *ex) noexcept {
    for (int i = 0; i < n; ++i) proj[i] = direction.project(z[i]);
    extr(t, proj, n, ex);
}

// The lists of one direction's projection with their sample indices, for
// collapse_runs; the projection is recomputed where it is asked for.
class ProjectionLists {
public:
    ProjectionLists(const double *t, const emd_complex *z, Direction direction, extr_record &record,
                    int *min_index, int *max_index) noexcept
        : t_(t), z_(z), direction_(direction), r_(record), min_index_(min_index), max_index_(max_index) {}

    int count(int kind) const noexcept { return kind == kRunMinima ? r_.min_count : r_.max_count; }
    int sample(int kind, int j) const noexcept { return index(kind)[j + 2]; }
    double value(int i) const noexcept { return direction_.project(z_[i]); }
    void move(int kind, int from, int to) noexcept {
        times(kind)[to + 2] = times(kind)[from + 2];
        values(kind)[to + 2] = values(kind)[from + 2];
        index(kind)[to + 2] = index(kind)[from + 2];
    }
    void put(int kind, int to, int i) noexcept {
        times(kind)[to + 2] = t_[i];
        values(kind)[to + 2] = value(i);
        index(kind)[to + 2] = i;
    }
    void set_count(int kind, int count) noexcept { (kind == kRunMinima ? r_.min_count : r_.max_count) = count; }

private:
    int *index(int kind) const noexcept { return kind == kRunMinima ? min_index_ : max_index_; }
    double *times(int kind) const noexcept { return kind == kRunMinima ? r_.min_time : r_.max_time; }
    double *values(int kind) const noexcept { return kind == kRunMinima ? r_.min_value : r_.max_value; }

    const double *t_;
    const emd_complex *z_;
    Direction direction_;
    extr_record &r_;
    int *min_index_;
    int *max_index_;
};

// The same lists as project_and_list for each of `count` directions, with
// the sample index of the k-th extremum of a kind in slot k + 2 of its
// indices' arrays (n + 1 slots each), but of the projection only the two
// ends go to ends[g][0] and ends[g][n - 1] (all the mirror extension
// reads). A block at a time for every direction while it is in cache: the
// projections two samples at a time into a local buffer, the tests two
// samples at a time keeping only indices, then the block's extrema
// gathered.
EMD_COMPLEX_PASS void project_and_index_group(const double *t, const emd_complex *z, int n,
                                              const Direction *directions, double *const *ends,
                                              extr_record *const *records, const ExtremaIndices *indices,
                                              int count) noexcept {
    int min_count[kDirectionGroup] = {};
    int max_count[kDirectionGroup] = {};
    bool runs[kDirectionGroup] = {};
    for (int g = 0; g < count; ++g) {
        if (n > 0) ends[g][0] = directions[g].project(z[0]);
        if (n > 1) ends[g][n - 1] = directions[g].project(z[n - 1]);
    }
    alignas(16) double proj[kScanBlock + 2];
    for (int base = 1; base < n - 1; base += kScanBlock) {
        const int len = n - 1 - base < kScanBlock ? n - 1 - base : kScanBlock;
        // Samples base .. base + len - 1 are tested; proj[j] is sample base - 1 + j.
        for (int g = 0; g < count; ++g) {
            extr_record *const ex = records[g];
            int *const min_index = indices[g].min_index;
            int *const max_index = indices[g].max_index;
            project_block(z + (base - 1), directions[g], len + 2, proj);
            const int min_from = min_count[g] + 2, max_from = max_count[g] + 2;
            if (test_block(proj, base, len, min_index, min_count[g], max_index, max_count[g])) runs[g] = true;
            for (int s = min_from; s < min_count[g] + 2; ++s) {
                ex->min_time[s] = t[min_index[s]];
                ex->min_value[s] = proj[min_index[s] - base + 1];
            }
            for (int s = max_from; s < max_count[g] + 2; ++s) {
                ex->max_time[s] = t[max_index[s]];
                ex->max_value[s] = proj[max_index[s] - base + 1];
            }
        }
    }
    for (int g = 0; g < count; ++g) {
        extr_record *const ex = records[g];
        ex->min_count = min_count[g];
        ex->max_count = max_count[g];
        if (!runs[g]) continue;
        ProjectionLists lists(t, z, directions[g], *ex, indices[g].min_index, indices[g].max_index);
        collapse_runs(n, lists);
    }
}

}  // namespace

void project_with_extrema(const double *t, const emd_complex *z, Direction direction, int n, double *proj,
                          extr_record *ex) noexcept {
    project_and_list(t, z, direction, n, proj, ex);
}

namespace {

// The extended extrema of one direction's projection; false when it has
// fewer than 7 extrema. The projection lives in spline_d2 until the spline
// solves reuse it.
bool direction_extrema(const double *t, const emd_complex *z, int n, double phi, extr_record *ex,
                       local_mean_record *lm) noexcept {
    project_with_extrema(t, z, Direction::of(phi), n, lm->spline_d2, ex);
    if (ex->min_count + ex->max_count < 7) return false;
    boundary_conditions(t, lm->spline_d2, n, ex);
    return true;
}

// Envelopes of one direction's projection into lm->upper and lm->lower;
// false when the projection has fewer than 7 extrema.
bool direction_envelopes(const double *t, const emd_complex *z, int n, double phi, extr_record *ex,
                         local_mean_record *lm, Diagnostics &diagnostics) noexcept {
    if (!direction_extrema(t, z, n, phi, ex, lm)) return false;
    envelope(lm->upper, ex->max_time, ex->max_value, usable_knots(*ex, ex->max_count), t, n,
             lm->spline_d2, lm->spline_sweep);
    envelope(lm->lower, ex->min_time, ex->min_value, usable_knots(*ex, ex->min_count), t, n,
             lm->spline_d2, lm->spline_sweep);
    if (ex->min_count > kManyExtrema) ++diagnostics.too_many_extrema;
    return true;
}

// The projections' extrema of the group's `count` directions, the first
// of them direction first_k of the mean, with their indices; the ends of
// each projection wait in its spline_d2 for the mirror extension.
void scan_group(const double *t, const emd_complex *z, int n, int first_k, int nbphases, SolvedDirection *group,
                int count) noexcept {
    Direction directions[kDirectionGroup] = {};
    double *ends[kDirectionGroup] = {};
    extr_record *records[kDirectionGroup] = {};
    ExtremaIndices indices[kDirectionGroup] = {};
    for (int g = 0; g < count; ++g) {
        directions[g] = Direction::of(phase_angle(first_k + g, nbphases));
        ends[g] = group[g].lm->spline_d2;
        records[g] = group[g].ex;
        indices[g] = group[g].indices;
    }
    project_and_index_group(t, z, n, directions, ends, records, indices, count);
}

// After the scan, the part of a direction the last count needs: ok when
// the projection has extrema enough for its envelopes, which are then
// extended.
void extend_scanned(const double *t, int n, SolvedDirection &p) noexcept {
    extr_record *const ex = p.ex;
    p.ok = ex->min_count + ex->max_count >= 7;
    if (p.ok) boundary_conditions(t, p.lm->spline_d2, n, ex);
}

// After the scan, the rest of a direction that needs no other: the
// extension of its extrema, the second derivatives of both envelopes.
void solve_scanned(const double *t, int n, double phi, SolvedDirection &p) noexcept {
    extr_record *const ex = p.ex;
    local_mean_record *const lm = p.lm;
    const int real_min = ex->min_count;
    const int real_max = ex->max_count;
    p.ok = real_min + real_max >= 7;
    if (!p.ok) return;
    boundary_conditions(t, lm->spline_d2, n, ex);
    // The real extrema now sit from slot d; their indices stay from 2.
    const int d = (ex->min_count - real_min) / 2;
    p.maxima = SampledKnots{p.indices.max_index, 2, d, real_max};
    p.minima = SampledKnots{p.indices.min_index, 2, d, real_min};
    p.c = portable_cos(-phi);
    p.s = portable_sin(-phi);
    // The lower solve's scratch: `upper`, which the walk does not use
    // otherwise (n + 4 doubles, more than the minima).
    solve_envelopes(*ex, lm->spline_d2, lm->spline_sweep, lm->lower, lm->upper);
}

// sums = prior + (U + L) (cos, sin)(-phi) / N and, with kAmplitude,
// amp += (U - L) / N along the envelopes of one direction, two samples at a
// time, with the operations of the exported routine in each lane; sums and
// prior hold (re, im) and amp the amplitude of the samples from `origin`
// (prior is sums itself, or the sums so far held elsewhere). The first
// direction adds to 0.0 instead of reading them, which need no clearing
// before.
template <bool kExactInverse, bool kAmplitude>
struct EnvelopeSums {
    double *sums;
    const double *prior;
    double *amp;
    int origin;
    Divisor N;
    double c, s;
    bool first;

    void operator()(int base, int len, const double *up, const double *low) const noexcept {
        const Lanes zero = splat(0.0);
        const double d = N.value();
        const double inverse = N.inverse();
        const Lanes d_lanes = splat(d);
        const Lanes inverse_lanes = splat(inverse);
        const Lanes c_lanes = splat(c);
        const Lanes s_lanes = splat(s);
        const int at = base - origin;
        int j = 0;
        for (; j + 1 < len; j += 2) {
            const Lanes u = load_lanes(up + j);
            const Lanes l = load_lanes(low + j);
            const Lanes m = u + l;
            Lanes along_re = m * c_lanes;
            Lanes along_im = m * s_lanes;
            if constexpr (kExactInverse) {
                along_re = along_re * inverse_lanes;
                along_im = along_im * inverse_lanes;
            } else {
                along_re = along_re / d_lanes;
                along_im = along_im / d_lanes;
            }
            double *const m0 = sums + 2 * static_cast<std::size_t>(at + j);
            const double *const p0 = prior + 2 * static_cast<std::size_t>(at + j);
            store_lanes(m0, (first ? zero : load_lanes(p0)) + low_pair(along_re, along_im));
            store_lanes(m0 + 2, (first ? zero : load_lanes(p0 + 2)) + high_pair(along_re, along_im));
            if constexpr (kAmplitude) {
                const Lanes spread = u - l;
                const Lanes widths = kExactInverse ? spread * inverse_lanes : spread / d_lanes;
                double *const a0 = amp + at + j;
                store_lanes(a0, (first ? zero : load_lanes(a0)) + widths);
            }
        }
        for (; j < len; ++j) {
            double *const sum = sums + 2 * static_cast<std::size_t>(at + j);
            const double *const p = prior + 2 * static_cast<std::size_t>(at + j);
            const double m = up[j] + low[j];
            if constexpr (kExactInverse) {
                sum[0] = (first ? 0.0 : p[0]) + (m * c) * inverse;
                sum[1] = (first ? 0.0 : p[1]) + (m * s) * inverse;
            } else {
                sum[0] = (first ? 0.0 : p[0]) + (m * c) / d;
                sum[1] = (first ? 0.0 : p[1]) + (m * s) / d;
            }
            if constexpr (kAmplitude) {
                const double spread = up[j] - low[j];
                double &a = amp[at + j];
                a = (first ? 0.0 : a) + (kExactInverse ? spread * inverse : spread / d);
            }
        }
    }
};

// The sums of `count` solved directions over samples begin .. end - 1, each
// sample summed over the directions in direction order.
template <bool kExactInverse, bool kAmplitude>
void accumulate_envelopes(const double *t, int n, const SolvedDirection *group, int count, int first_k,
                          emd_complex *mean, double *amp, Divisor N, int begin, int end) noexcept {
    double *const sums = reinterpret_cast<double *>(mean);
    for (int g = 0; g < count; ++g) {
        const SolvedDirection &p = group[g];
        walk_envelopes(t, n, *p.ex, p.maxima, p.minima, p.lm->spline_d2, p.lm->lower, begin, end,
                       EnvelopeSums<kExactInverse, kAmplitude>{sums, sums, amp, 0, N, p.c, p.s, first_k + g == 0});
    }
}

}  // namespace

double ProjectionMean::divisor(int nbphases) noexcept { return static_cast<double>(nbphases); }

void ProjectionMean::take(SolvedDirection *group, int count, const MeanRecords &records) noexcept {
    for (int g = 0; g < count; ++g) {
        if (g == 0) {
            group[g].ex = records.ex;
            group[g].lm = records.lm;
            group[g].indices = records.indices;
        } else {
            DirectionRecord &r = (*records.more)[g - 1];
            group[g].ex = &r.extrema;
            group[g].lm = &r.envelopes;
            group[g].indices = ExtremaIndices{r.max_index, r.min_index};
        }
    }
}

void ProjectionMean::solve(const double *t, const emd_complex *z, int n, int first_k, int nbphases,
                           SolvedDirection *group, int count) noexcept {
    scan_group(t, z, n, first_k, nbphases, group, count);
    for (int g = 0; g < count; ++g) solve_scanned(t, n, phase_angle(first_k + g, nbphases), group[g]);
}

void ProjectionMean::extend(const double *t, const emd_complex *z, int n, int first_k, int nbphases,
                            SolvedDirection *group, int count) noexcept {
    scan_group(t, z, n, first_k, nbphases, group, count);
    for (int g = 0; g < count; ++g) extend_scanned(t, n, group[g]);
}

namespace {

// The two sample passes of the kind, cloned (see complex_pass.h). Their
// names differ from the other mean's: clang gives the clones' resolvers
// outside linkage even in an unnamed namespace.
EMD_COMPLEX_PASS void accumulate_projections_pass(bool amplitude, const double *t, int n, const SolvedDirection *group,
                                                  int count, int first_k, emd_complex *mean, double *amp, Divisor N,
                                                  int begin, int end) noexcept {
    with_sum_form(N.exact(), amplitude, [&]<bool kExactInverse, bool kAmplitude>() {
        accumulate_envelopes<kExactInverse, kAmplitude>(t, n, group, count, first_k, mean, amp, N, begin, end);
    });
}

EMD_COMPLEX_PASS void add_projections_pass(const double *t, int n, const SolvedDirection &d, bool first, Divisor N,
                                           int from, int to, double *sums, const double *before) noexcept {
    if (N.exact())
        walk_envelopes(t, n, *d.ex, d.maxima, d.minima, d.lm->spline_d2, d.lm->lower, from, to,
                       EnvelopeSums<true, false>{sums, before, nullptr, from, N, d.c, d.s, first});
    else
        walk_envelopes(t, n, *d.ex, d.maxima, d.minima, d.lm->spline_d2, d.lm->lower, from, to,
                       EnvelopeSums<false, false>{sums, before, nullptr, from, N, d.c, d.s, first});
}

}  // namespace

void ProjectionMean::accumulate(bool amplitude, const double *t, int n, const SolvedDirection *group, int count,
                                int first_k, emd_complex *mean, double *amp, Divisor N, int begin,
                                int end) noexcept {
    accumulate_projections_pass(amplitude, t, n, group, count, first_k, mean, amp, N, begin, end);
}

void ProjectionMean::add(const double *t, int n, const SolvedDirection &d, bool first, Divisor N, int from, int to,
                         double *sums, const double *before) noexcept {
    add_projections_pass(t, n, d, first, N, from, to, sums, before);
}

}  // namespace emd::detail

namespace emd::detail {

// The plain chain of both exported means: each direction's envelopes drawn
// into the workspace, then summed; amp (when not null) gets the spreads.
int c2_mean_counted(const double *t, const emd_complex *z, emd_complex *mean, double *amp, int n, int nbphases,
                    extr_record *ex, local_mean_record *lm, Diagnostics &diagnostics) noexcept {
    for (int j = 0; j < n; ++j) mean[j] = emd_complex{0.0, 0.0};
    if (amp != nullptr)
        for (int j = 0; j < n; ++j) amp[j] = 0.0;
    const double N = static_cast<double>(nbphases);
    for (int k = 0; k < nbphases; ++k) {
        const double phi = phase_angle(k, nbphases);
        if (!direction_envelopes(t, z, n, phi, ex, lm, diagnostics)) return 1;
        const double c = portable_cos(-phi);
        const double s = portable_sin(-phi);
        const double *up = lm->upper, *lo = lm->lower;
        for (int j = 0; j < n; ++j) {
            const double m = up[j] + lo[j];
            mean[j].re += (m * c) / N;
            mean[j].im += (m * s) / N;
        }
        if (amp != nullptr)
            for (int j = 0; j < n; ++j) amp[j] += (up[j] - lo[j]) / N;
    }
    return 0;
}

}  // namespace emd::detail
