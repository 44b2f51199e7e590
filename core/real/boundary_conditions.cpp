// Mirror extension of the extrema lists past both ends of the signal.
#include "emd_c.h"

extern "C" {

// On entry the record holds min_count minima and max_count maxima from slot
// 2, as `extr` left them. On exit, per kind, slots 0..S-1 hold S points
// mirrored in front (slot 0 the farthest), then the listed extrema, then S
// points mirrored behind (the last slot the farthest), and each count is
// raised by 2S. S is 2, or 1 when neither kind has three extrema. At each end
// the axis of the mirror is the end instant or the extremum nearest to it,
// and the end sample itself becomes an extremum when it reaches past the
// first (last) extremum of the other kind. Mirrored points keep the value of
// the extremum they mirror.
//
// Defensive: with fewer than two extrema of both kinds, or none of one
// kind, the end tests would read before the lists; the record is then left
// as it was.
EMD_API void boundary_conditions(const double *t, const double *x, int n, extr_record *record) noexcept {
    const int nmin = record->min_count;
    const int nmax = record->max_count;
    int S = 2;
    while (nmin < S + 1 && nmax < S + 1) --S;
    if (S < 1 || nmin < 1 || nmax < 1 || n < 1) return;

    double *const tmin = record->min_time;
    double *const zmin = record->min_value;
    double *const tmax = record->max_time;
    double *const zmax = record->max_value;

    if (S < 2) {
        for (int j = 0; j < nmax; ++j) {
            tmax[S + j] = tmax[2 + j];
            zmax[S + j] = zmax[2 + j];
        }
        for (int j = 0; j < nmin; ++j) {
            tmin[S + j] = tmin[2 + j];
            zmin[S + j] = zmin[2 + j];
        }
    }

    const double t0 = t[0];
    const double x0 = x[0];
    if (tmin[S] <= tmax[S]) {
        // The first extremum is a minimum.
        if (x0 >= zmax[S]) {
            const double a = t0;
            for (int k = 0; k < S; ++k) {
                tmin[k] = 2 * a - tmin[2 * S - 1 - k];
                zmin[k] = zmin[2 * S - 1 - k];
            }
            for (int k = 0; k < S - 1; ++k) {
                tmax[k] = 2 * a - tmax[2 * S - 2 - k];
                zmax[k] = zmax[2 * S - 2 - k];
            }
            tmax[S - 1] = t0;
            zmax[S - 1] = x0;
        } else if (2 * tmin[S] - tmax[2 * S - 1] <= t0) {
            const double a = tmin[S];
            for (int k = 0; k < S; ++k) {
                tmax[k] = 2 * a - tmax[2 * S - 1 - k];
                zmax[k] = zmax[2 * S - 1 - k];
                tmin[k] = 2 * a - tmin[2 * S - k];
                zmin[k] = zmin[2 * S - k];
            }
        } else {
            const double a = t0;
            for (int k = 0; k < S; ++k) {
                tmax[k] = 2 * a - tmax[2 * S - 1 - k];
                zmax[k] = zmax[2 * S - 1 - k];
                tmin[k] = 2 * a - tmin[2 * S - 1 - k];
                zmin[k] = zmin[2 * S - 1 - k];
            }
        }
    } else {
        // The first extremum is a maximum.
        if (x0 <= zmin[S]) {
            const double a = t0;
            for (int k = 0; k < S; ++k) {
                tmax[k] = 2 * a - tmax[2 * S - 1 - k];
                zmax[k] = zmax[2 * S - 1 - k];
            }
            for (int k = 0; k < S - 1; ++k) {
                tmin[k] = 2 * a - tmin[2 * S - 2 - k];
                zmin[k] = zmin[2 * S - 2 - k];
            }
            tmin[S - 1] = t0;
            zmin[S - 1] = x0;
        } else if (2 * tmax[S] - tmin[2 * S - 1] <= t0) {
            const double a = tmax[S];
            for (int k = 0; k < S; ++k) {
                tmax[k] = 2 * a - tmax[2 * S - k];
                zmax[k] = zmax[2 * S - k];
                tmin[k] = 2 * a - tmin[2 * S - 1 - k];
                zmin[k] = zmin[2 * S - 1 - k];
            }
        } else {
            const double a = t0;
            for (int k = 0; k < S; ++k) {
                tmax[k] = 2 * a - tmax[2 * S - 1 - k];
                zmax[k] = zmax[2 * S - 1 - k];
                tmin[k] = 2 * a - tmin[2 * S - 1 - k];
                zmin[k] = zmin[2 * S - 1 - k];
            }
        }
    }

    // Slots of the last listed minimum and maximum.
    const int L = nmin + S - 1;
    const int M = nmax + S - 1;
    const double tn = t[n - 1];
    const double xn = x[n - 1];
    if (tmin[L] <= tmax[M]) {
        // The last extremum is a maximum.
        if (xn <= zmin[L]) {
            const double b = tn;
            for (int k = 0; k < S; ++k) {
                tmax[M + 1 + k] = 2 * b - tmax[M - k];
                zmax[M + 1 + k] = zmax[M - k];
            }
            tmin[L + 1] = tn;
            zmin[L + 1] = xn;
            for (int k = 0; k < S - 1; ++k) {
                tmin[L + 2 + k] = 2 * b - tmin[L - k];
                zmin[L + 2 + k] = zmin[L - k];
            }
        } else if (tn <= 2 * tmax[M] - tmin[L - S + 1]) {
            const double b = tmax[M];
            for (int k = 0; k < S; ++k) {
                tmax[M + 1 + k] = 2 * b - tmax[M - 1 - k];
                zmax[M + 1 + k] = zmax[M - 1 - k];
                tmin[L + 1 + k] = 2 * b - tmin[L - k];
                zmin[L + 1 + k] = zmin[L - k];
            }
        } else {
            const double b = tn;
            for (int k = 0; k < S; ++k) {
                tmax[M + 1 + k] = 2 * b - tmax[M - k];
                zmax[M + 1 + k] = zmax[M - k];
                tmin[L + 1 + k] = 2 * b - tmin[L - k];
                zmin[L + 1 + k] = zmin[L - k];
            }
        }
    } else {
        // The last extremum is a minimum.
        if (xn >= zmax[M]) {
            const double b = tn;
            for (int k = 0; k < S; ++k) {
                tmin[L + 1 + k] = 2 * b - tmin[L - k];
                zmin[L + 1 + k] = zmin[L - k];
            }
            tmax[M + 1] = tn;
            zmax[M + 1] = xn;
            for (int k = 0; k < S - 1; ++k) {
                tmax[M + 2 + k] = 2 * b - tmax[M - k];
                zmax[M + 2 + k] = zmax[M - k];
            }
        } else if (tn <= 2 * tmin[L] - tmax[M - S + 1]) {
            const double b = tmin[L];
            for (int k = 0; k < S; ++k) {
                tmax[M + 1 + k] = 2 * b - tmax[M - k];
                zmax[M + 1 + k] = zmax[M - k];
                tmin[L + 1 + k] = 2 * b - tmin[L - 1 - k];
                zmin[L + 1 + k] = zmin[L - 1 - k];
            }
        } else {
            const double b = tn;
            for (int k = 0; k < S; ++k) {
                tmax[M + 1 + k] = 2 * b - tmax[M - k];
                zmax[M + 1 + k] = zmax[M - k];
                tmin[L + 1 + k] = 2 * b - tmin[L - k];
                zmin[L + 1 + k] = zmin[L - k];
            }
        }
    }

    record->min_count = nmin + 2 * S;
    record->max_count = nmax + 2 * S;
}

}  // extern "C"
