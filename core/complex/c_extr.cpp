// Extrema of a complex signal along one direction.
#include <cstddef>

#include "core/complex/complex_core.h"
#include "core/complex/complex_pass.h"
#include "core/lanes.h"
#include "core/runs.h"
#include "emd_core.h"

namespace emd::detail {

namespace {

// The lists of a complex record (from slot 2, with their sample indices)
// for collapse_runs, the projection recomputed where it is asked for.
class ComplexLists {
public:
    ComplexLists(const double *t, const emd_complex *z, Direction direction, extr_record &record) noexcept
        : t_(t), z_(z), direction_(direction), r_(record) {}

    int count(int kind) const noexcept { return kind == kRunMinima ? r_.min_count : r_.max_count; }
    int sample(int kind, int j) const noexcept { return index(kind)[j + 2]; }
    double value(int i) const noexcept { return direction_.project(z_[i]); }
    void move(int kind, int from, int to) noexcept {
        const Slots s = slots(kind);
        s.time[to + 2] = s.time[from + 2];
        s.re[to + 2] = s.re[from + 2];
        s.im[to + 2] = s.im[from + 2];
        s.index[to + 2] = s.index[from + 2];
    }
    void put(int kind, int to, int i) noexcept {
        const Slots s = slots(kind);
        s.time[to + 2] = t_[i];
        s.re[to + 2] = z_[i].re;
        s.im[to + 2] = z_[i].im;
        s.index[to + 2] = i;
    }
    void set_count(int kind, int count) noexcept { (kind == kRunMinima ? r_.min_count : r_.max_count) = count; }

private:
    struct Slots {
        double *time, *re, *im;
        int *index;
    };
    Slots slots(int kind) const noexcept {
        return kind == kRunMinima ? Slots{r_.min_time, r_.min_re, r_.min_im, r_.min_index}
                                  : Slots{r_.max_time, r_.max_re, r_.max_im, r_.max_index};
    }
    int *index(int kind) const noexcept { return kind == kRunMinima ? r_.min_index : r_.max_index; }

    const double *t_;
    const emd_complex *z_;
    Direction direction_;
    extr_record &r_;
};

void settle_runs(const double *t, const emd_complex *z, Direction direction, int n, extr_record *record) noexcept {
    ComplexLists lists(t, z, direction, *record);
    collapse_runs(n, lists);
}

}  // namespace

// One pass, one projection per sample, with the tests and the runs of
// `extr` on the projections. The sample itself (not its projection) is
// what the record keeps.
void find_complex_extrema(const double *t, const emd_complex *z, Direction direction, int n,
                          extr_record *record) noexcept {
    int count[2] = {0, 0};
    list_extrema_with_runs(
        n, [=](int i) { return direction.project(z[i]); },
        [&](int kind, int i) {
            const int s = count[kind]++ + 2;
            const bool min = kind == kRunMinima;
            (min ? record->min_time : record->max_time)[s] = t[i];
            (min ? record->min_re : record->max_re)[s] = z[i].re;
            (min ? record->min_im : record->max_im)[s] = z[i].im;
            (min ? record->min_index : record->max_index)[s] = i;
        });
    record->min_count = count[kRunMinima];
    record->max_count = count[kRunMaxima];
}

// The tests two samples at a time, a block of samples for every direction
// while it is in cache, each block's extrema gathered at once; then each
// run of equal projections is settled on the lists.
EMD_COMPLEX_PASS void scan_complex_extrema_group(const double *t, const emd_complex *z, int n,
                                                 const Direction *directions, extr_record *const *records,
                                                 int count) noexcept {
    int min_count[kDirectionGroup] = {};
    int max_count[kDirectionGroup] = {};
    bool runs[kDirectionGroup] = {};
    alignas(16) double proj[kScanBlock + 2];
    for (int base = 1; base < n - 1; base += kScanBlock) {
        const int len = n - 1 - base < kScanBlock ? n - 1 - base : kScanBlock;
        // Samples base .. base + len - 1 are tested, against their neighbours.
        for (int g = 0; g < count; ++g) {
            extr_record *const r = records[g];
            project_block(z + (base - 1), directions[g], len + 2, proj);
            const int min_from = min_count[g] + 2, max_from = max_count[g] + 2;
            if (test_block(proj, base, len, r->min_index, min_count[g], r->max_index, max_count[g])) runs[g] = true;
            for (int s = min_from; s < min_count[g] + 2; ++s) {
                const int i = r->min_index[s];
                r->min_time[s] = t[i];
                r->min_re[s] = z[i].re;
                r->min_im[s] = z[i].im;
            }
            for (int s = max_from; s < max_count[g] + 2; ++s) {
                const int i = r->max_index[s];
                r->max_time[s] = t[i];
                r->max_re[s] = z[i].re;
                r->max_im[s] = z[i].im;
            }
        }
    }
    for (int g = 0; g < count; ++g) {
        records[g]->min_count = min_count[g];
        records[g]->max_count = max_count[g];
        if (runs[g]) settle_runs(t, z, directions[g], n, records[g]);
    }
}

void scan_complex_extrema(const double *t, const emd_complex *z, Direction direction, int n,
                          extr_record *record) noexcept {
    scan_complex_extrema_group(t, z, n, &direction, &record, 1);
}

}  // namespace emd::detail

extern "C" {

// t, z: n instants and samples; phi: the direction; record: complex arrays
// of at least n + 2 slots. On exit the k-th minimum (maximum) of the
// projection sits in slot k + 2; slots 0 and 1 and those past the last are
// untouched.
EMD_API void c_extr(const double *t, const emd_complex *z, double phi, int n, extr_record *record) noexcept {
    emd::detail::find_complex_extrema(t, z, emd::detail::Direction::of(phi), n, record);
}

}  // extern "C"
