// Internals of the complex sifting core, shared by its files and tests.
#ifndef EMD_CORE_COMPLEX_COMPLEX_CORE_H
#define EMD_CORE_COMPLEX_COMPLEX_CORE_H

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/angles.h"
#include "core/complex/direction_records.h"
#include "core/diagnostics.h"
#include "core/lanes.h"
#include "core/spline/cursor.h"
#include "emd_core.h"

namespace emd::detail {

// A direction of the plane with its cosine and sine taken once. project()
// is bit for bit crealeiphi(phi, z): the same two products, the same
// difference, and cos/sin of the same angle.
struct Direction {
    double cos_phi;
    double sin_phi;

    static Direction of(double phi) noexcept { return Direction{portable_cos(phi), portable_sin(phi)}; }
    double project(emd_complex z) const noexcept { return cos_phi * z.re - sin_phi * z.im; }
};

// phi_k = k pi / nbphases, k = 0 .. nbphases - 1: the directions cover the
// half-turn evenly.
inline double phase_angle(int k, int nbphases) noexcept {
    return static_cast<double>(k) * 3.141592653589793 / static_cast<double>(nbphases);
}

// Projections are formed and tested a block of samples at a time.
constexpr int kScanBlock = 512;

// proj[j] = direction.project(z[j]), j < count, two samples at a time.
inline void project_block(const emd_complex *z, Direction direction, int count, double *proj) noexcept {
    const Lanes cos_phi = splat(direction.cos_phi);
    const Lanes sin_phi = splat(direction.sin_phi);
    const double *const zd = reinterpret_cast<const double *>(z);
    int j = 0;
    for (; j + 1 < count; j += 2) {
        const Lanes first = load_lanes(zd + 2 * static_cast<std::size_t>(j));
        const Lanes second = load_lanes(zd + 2 * static_cast<std::size_t>(j) + 2);
        store_lanes(proj + j, cos_phi * low_pair(first, second) - sin_phi * high_pair(first, second));
    }
    if (j < count) proj[j] = direction.project(z[j]);
}

// The tests of samples base .. base + len - 1 against their neighbours,
// non-strict as the real ones, proj[j] the projection of sample
// base - 1 + j: the extrema appended to the lists (from slot 2), in sample
// order. The tests of 64 samples go into bit masks, two samples at a time,
// and the lists are read off the masks: a branch per test would be
// mispredicted all the time on real signals, and a store per sample would
// cost more than one per extremum. True when an extremum has a neighbour
// of equal projection: only then can the lists hold a run (see runs.h).
inline bool test_block(const double *proj, int base, int len, int *min_index, int &min_count, int *max_index,
                       int &max_count) noexcept {
    int mins_at = min_count + 2, maxs_at = max_count + 2;
    std::uint64_t runs = 0;
    for (int w = 0; w < len; w += 64) {
        const int m = len - w < 64 ? len - w : 64;
        const double *const p = proj + w;
        std::uint64_t mins = 0, maxs = 0, equal = 0;
        int j = 0;
        for (; j + 1 < m; j += 2) {
            const Lanes a = load_lanes(p + j);
            const Lanes b = load_lanes(p + j + 1);
            const Lanes c = load_lanes(p + j + 2);
            mins |= static_cast<std::uint64_t>(at_most_mask(b, a) & at_most_mask(b, c)) << j;
            maxs |= static_cast<std::uint64_t>(at_most_mask(a, b) & at_most_mask(c, b)) << j;
            equal |= static_cast<std::uint64_t>(equal_mask(b, a) | equal_mask(b, c)) << j;
        }
        if (j < m) {
            const double a = p[j], b = p[j + 1], c = p[j + 2];
            mins |= static_cast<std::uint64_t>((b <= a) & (b <= c)) << j;
            maxs |= static_cast<std::uint64_t>((b >= a) & (b >= c)) << j;
            equal |= static_cast<std::uint64_t>((b == a) | (b == c)) << j;
        }
        runs |= (mins | maxs) & equal;
        const int first = base + w;
        for (; mins != 0; mins &= mins - 1) min_index[mins_at++] = first + std::countr_zero(mins);
        for (; maxs != 0; maxs &= maxs - 1) max_index[maxs_at++] = first + std::countr_zero(maxs);
    }
    min_count = mins_at - 2;
    max_count = maxs_at - 2;
    return runs != 0;
}

// Extrema of the projection on `direction`, from slot 2, as extr lists
// them from the projections (c_extr).
void find_complex_extrema(const double *t, const emd_complex *z, Direction direction, int n,
                          extr_record *record) noexcept;

// find_complex_extrema without a branch per test, for the mean routines:
// the same lists (the record needs n + 1 slots per array).
void scan_complex_extrema(const double *t, const emd_complex *z, Direction direction, int n,
                          extr_record *record) noexcept;

// scan_complex_extrema for each of `count` directions (at most
// kDirectionGroup) into its own record, z read once for all of them a block
// at a time.
void scan_complex_extrema_group(const double *t, const emd_complex *z, int n, const Direction *directions,
                                extr_record *const *records, int count) noexcept;

// The mirror extension of c_boundary_conditions. It reads only the real
// extrema of each list and the two end samples; when the case an end takes
// would need an extremum that a list does not have (or the longer list
// holds fewer than 2), it returns false and leaves the record exactly as the
// extrema finder left it.
bool extend_complex_extrema(const double *t, const emd_complex *z, Direction direction, int n,
                            extr_record *record) noexcept;

// The projection of z on `direction` into proj (n values) and its extrema
// exactly as extr lists them from proj, the k-th of a kind in slot k + 2 of
// the real arrays.
void project_with_extrema(const double *t, const emd_complex *z, Direction direction, int n, double *proj,
                          extr_record *record) noexcept;

// The sample index of each extremum of a direction's projection, in arrays
// of n + 4 slots each (the projections' mean).
struct ExtremaIndices {
    int *max_index;
    int *min_index;
};

// One direction of a mean once solved, before its envelopes are summed:
// its records, the knots of its envelopes with their samples, the turn of
// a projection's midpoint back into the plane, and whether it had extrema
// enough.
struct SolvedDirection {
    extr_record *ex;
    local_mean_record *lm;
    ExtremaIndices indices;  // the projections' only
    SampledKnots maxima, minima;
    double c, s;             // the projections' only
    bool ok;
};

// The last group of directions of a mean, solved, its sums still owed;
// directions[0] is direction first_k of the mean.
struct PendingGroup {
    SolvedDirection directions[kDirectionGroup];
    int first_k = 0;
    int count = 0;
};

// Directions go in groups, the first of each in the caller's records and
// the others in records of their own (more), solved side by side; with no
// records of their own, one at a time.
inline int group_size(const DirectionRecords *more) noexcept {
    const int spare = more == nullptr ? 0 : more->count();
    return 1 + (spare < kDirectionGroup - 1 ? spare : kDirectionGroup - 1);
}

// The directions of a group up to the first without extrema enough, each
// list past kManyExtrema counted, as one at a time would have left them.
inline int usable_directions(const SolvedDirection *group, int count, Diagnostics &diagnostics) noexcept {
    int done = 0;
    while (done < count && group[done].ok) {
        if (group[done].ex->min_count > kManyExtrema) ++diagnostics.too_many_extrema;
        ++done;
    }
    return done;
}

// The exported means, with their warnings counted instead of shown: the
// exported routines of the same names are thin wrappers that show them.
int c_mean_counted(const double *t, const emd_complex *z, emd_complex *mean, int n, int nbphases, extr_record *ex,
                   local_mean_record *lm, Diagnostics &diagnostics) noexcept;
int c_mean_and_amplitude_counted(const double *t, const emd_complex *z, emd_complex *mean, double *amp, int n,
                                 int nbphases, extr_record *ex, local_mean_record *lm,
                                 Diagnostics &diagnostics) noexcept;
int c2_mean_counted(const double *t, const emd_complex *z, emd_complex *mean, double *amp, int n, int nbphases,
                    extr_record *ex, local_mean_record *lm, Diagnostics &diagnostics) noexcept;

}  // namespace emd::detail

#endif  // EMD_CORE_COMPLEX_COMPLEX_CORE_H
