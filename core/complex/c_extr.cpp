// Extrema of a complex signal along one direction.
#include <cstddef>

#include "core/complex/complex_core.h"
#include "core/lanes.h"
#include "emd_c.h"

namespace emd::detail {

// One pass, one projection per sample. The tests are strict, so a plateau
// of the projection yields no extremum at either of its ends; the sample
// itself (not its projection) is what the record keeps.
void find_complex_extrema(const double *t, const emd_complex *z, Direction direction, int n,
                          extr_record *record) noexcept {
    int min_count = 0;
    int max_count = 0;
    if (n > 2) {
        double a = direction.project(z[0]);
        double b = direction.project(z[1]);
        for (int i = 1; i < n - 1; ++i) {
            const double c = direction.project(z[i + 1]);
            if (a > b && c > b) {
                const int s = min_count + 2;
                record->min_time[s] = t[i];
                record->min_re[s] = z[i].re;
                record->min_im[s] = z[i].im;
                record->min_index[s] = i;
                ++min_count;
            }
            if (b > a && b > c) {
                const int s = max_count + 2;
                record->max_time[s] = t[i];
                record->max_re[s] = z[i].re;
                record->max_im[s] = z[i].im;
                record->max_index[s] = i;
                ++max_count;
            }
            a = b;
            b = c;
        }
    }
    record->min_count = min_count;
    record->max_count = max_count;
}

void scan_complex_extrema(const double *t, const emd_complex *z, Direction direction, int n,
                          extr_record *record) noexcept {
    int min_count = 0;
    int max_count = 0;
    int *const min_index = record->min_index;
    int *const max_index = record->max_index;
    // Extrema come every few samples on real signals: a branch per test
    // would be mispredicted all the time. Each candidate's index is written
    // and kept only when it is an extremum.
    alignas(16) double proj[kScanBlock + 2];
    for (int base = 1; base < n - 1; base += kScanBlock) {
        const int len = n - 1 - base < kScanBlock ? n - 1 - base : kScanBlock;
        // Samples base .. base + len - 1 are tested, against their neighbours.
        project_block(z + (base - 1), direction, len + 2, proj);
        int j = 0;
        for (; j + 1 < len; j += 2) {
            const Lanes a = load_lanes(proj + j);
            const Lanes b = load_lanes(proj + j + 1);
            const Lanes c = load_lanes(proj + j + 2);
            const int mins = greater_mask(a, b) & greater_mask(c, b);
            const int maxs = greater_mask(b, a) & greater_mask(b, c);
            const int i = base + j;
            min_index[min_count + 2] = i;
            min_count += mins & 1;
            min_index[min_count + 2] = i + 1;
            min_count += mins >> 1;
            max_index[max_count + 2] = i;
            max_count += maxs & 1;
            max_index[max_count + 2] = i + 1;
            max_count += maxs >> 1;
        }
        if (j < len) {
            const double a = proj[j], b = proj[j + 1], c = proj[j + 2];
            const int i = base + j;
            min_index[min_count + 2] = i;
            min_count += (a > b) & (c > b);
            max_index[max_count + 2] = i;
            max_count += (b > a) & (b > c);
        }
    }
    for (int s = 2; s < min_count + 2; ++s) {
        const int i = min_index[s];
        record->min_time[s] = t[i];
        record->min_re[s] = z[i].re;
        record->min_im[s] = z[i].im;
    }
    for (int s = 2; s < max_count + 2; ++s) {
        const int i = max_index[s];
        record->max_time[s] = t[i];
        record->max_re[s] = z[i].re;
        record->max_im[s] = z[i].im;
    }
    record->min_count = min_count;
    record->max_count = max_count;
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
