/*
 * emd_c: the numerical core's records and routines.
 *
 * The extrema lists, the envelope workspace and the complex sample, with
 * every routine of the decomposition that works on them (allocators,
 * extrema, the mirror extension, the spline, the means, the stopping
 * tests). The core is built on this header alone; the host-facing header
 * emd_c.h includes it. Usable from C and from C++.
 */
#ifndef EMD_CORE_H
#define EMD_CORE_H

#if defined(_WIN32)
#  if defined(EMD_C_BUILDING)
#    define EMD_API __declspec(dllexport)
#  else
#    define EMD_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define EMD_API __attribute__((visibility("default")))
#else
#  define EMD_API
#endif

/* A second name of a routine is the same routine. A caller built with clang
 * reaches it under its first name's symbol: clang takes two declared
 * functions for two addresses, while the library defines one. */
#if defined(__clang__) && !defined(_WIN32) && !defined(EMD_C_BUILDING)
#  define EMD_SECOND_NAME(first) __asm__(#first)
#else
#  define EMD_SECOND_NAME(first)
#endif

#ifdef __cplusplus
#  define EMD_NOEXCEPT noexcept
extern "C" {
#else
#  define EMD_NOEXCEPT
#endif

/* ---- Shared records --------------------------------------------------- */

/* Extrema lists of one signal. The real code allocates the *_value arrays,
 * the complex code the *_index, *_re and *_im arrays; both allocate the
 * *_time arrays. Slot s of every array of one kind describes one extremum. */
typedef struct {
    int min_count;       /* minima currently listed */
    int max_count;       /* maxima currently listed */
    int *min_index;      /* sample index of each minimum (complex code) */
    int *max_index;      /* sample index of each maximum (complex code) */
    double *min_time;    /* instant of each minimum */
    double *min_re;      /* real part at each minimum (complex code) */
    double *min_im;      /* imaginary part at each minimum (complex code) */
    double *min_value;   /* signal value at each minimum (real code) */
    double *max_time;    /* instant of each maximum */
    double *max_re;      /* real part at each maximum (complex code) */
    double *max_im;      /* imaginary part at each maximum (complex code) */
    double *max_value;   /* signal value at each maximum (real code) */
} extr_record;

/* Envelope workspace: one value per sample instant in each envelope, and
 * the two scratch arrays of the spline routine. */
typedef struct {
    double *lower_re;     /* envelope through the minima, real part (complex code) */
    double *lower_im;     /* envelope through the minima, imaginary part (complex code) */
    double *upper_re;     /* envelope through the maxima, real part (complex code) */
    double *upper_im;     /* envelope through the maxima, imaginary part (complex code) */
    double *lower;        /* envelope through the minima (real code) */
    double *upper;        /* envelope through the maxima (real code) */
    double *spline_d2;    /* second derivatives at the knots after a spline call */
    double *spline_sweep; /* forward-elimination terms of the spline solve */
} local_mean_record;

/* A complex sample: a point of the plane. */
typedef struct {
    double re;
    double im;
} emd_complex;

/* ---- Records ----------------------------------------------------------- */

/* Allocators return a record whose arrays hold size elements each, or a
 * record whose pointers are all null when one array could not be had.
 * Freers accept such a record (and a zeroed one) and do nothing for it. */
EMD_API extr_record init_extr(int size) EMD_NOEXCEPT;
EMD_API void free_extr(extr_record record) EMD_NOEXCEPT;
EMD_API extr_record c_init_extr(int size) EMD_NOEXCEPT;
EMD_API void c_free_extr(extr_record record) EMD_NOEXCEPT;
EMD_API local_mean_record init_local_mean(int size) EMD_NOEXCEPT;
EMD_API local_mean_record c2_init_local_mean(int size) EMD_NOEXCEPT EMD_SECOND_NAME(init_local_mean); /* = init_local_mean */
EMD_API void free_local_mean(local_mean_record record) EMD_NOEXCEPT;
EMD_API void c2_free_local_mean(local_mean_record record) EMD_NOEXCEPT EMD_SECOND_NAME(free_local_mean); /* = free_local_mean */
EMD_API local_mean_record c_init_local_mean(int size) EMD_NOEXCEPT;
EMD_API void c_free_local_mean(local_mean_record record) EMD_NOEXCEPT;

/* ---- Real sifting ------------------------------------------------------ */

/* Interior minima and maxima of x, from slot 2, in sample order. A sample
 * that is in no run of equal values is a minimum when x[i] <= x[i-1] and
 * x[i] <= x[i+1], a maximum with >=. A run (samples i0..i1, i1 > i0, all
 * equal; 0 and -0 are equal, a NaN equals nothing) inside the signal
 * (i0 >= 1, i1 <= n - 2) is one maximum at its middle sample (i0 + i1) / 2
 * when it is higher than both x[i0-1] and x[i1+1], one minimum there when
 * lower than both, and no extremum otherwise (a step, a NaN beside it). A
 * run that touches an end is no extremum (the mirror extension works from
 * the extrema inside), nor are the first and last samples. A NaN sample and
 * its two neighbours are never listed. Slots past the last extremum are left
 * alone. */
EMD_API void extr(const double *t, const double *x, int n, extr_record *record) EMD_NOEXCEPT;

/* Mirror two extrema of each kind past each end of the signal. */
EMD_API void boundary_conditions(const double *t, const double *x, int n, extr_record *record) EMD_NOEXCEPT;

/* Natural cubic spline through (x[k], y[k]), k < nk, evaluated at t[0..n-1] into out. */
EMD_API void interpolation(double *out, const double *x, const double *y, int nk,
                           const double *t, int n, double *d2, double *sweep) EMD_NOEXCEPT;

/* Local mean (and amplitude) of x; 1 when x has too few extrema, else 0. */
EMD_API int mean(const double *t, const double *x, double *out, int n,
                 extr_record *record, local_mean_record *workspace) EMD_NOEXCEPT;
EMD_API int mean_and_amplitude(const double *t, const double *x, double *mean, double *amplitude,
                               int n, extr_record *record, local_mean_record *workspace) EMD_NOEXCEPT;

/* Stopping test: 1 = accept the candidate, 0 = sift again. stop = {threshold, tolerance}. */
EMD_API int stop_sifting(const double *mean, const double *amplitude, const extr_record *record,
                         const double *stop, int n, int iteration) EMD_NOEXCEPT;

EMD_API double emd_fabs(double v) EMD_NOEXCEPT;

/* ---- Complex sifting --------------------------------------------------- */

EMD_API double emd_creal(emd_complex z) EMD_NOEXCEPT;
EMD_API double emd_cimag(emd_complex z) EMD_NOEXCEPT;
EMD_API double emd_cabs(emd_complex z) EMD_NOEXCEPT;
/* cos(phi) * re - sin(phi) * im: the projection of z on the direction phi. */
EMD_API double crealeiphi(double phi, emd_complex z) EMD_NOEXCEPT;

/* Extrema of the projection p of z on phi, from slot 2, with the samples
 * and their indices: what extr lists from p. A projection in no run of equal
 * projections is a minimum when p[i-1] > p[i] < p[i+1], a maximum with >. A
 * run of equal projections inside the signal is one maximum (minimum) at its
 * middle sample (i0 + i1) / 2 when it is higher (lower) than the
 * projections on both sides, and no extremum otherwise; a run touching an
 * end is none. A NaN projection and its neighbours are never listed. */
EMD_API void c_extr(const double *t, const emd_complex *z, double phi, int n, extr_record *record) EMD_NOEXCEPT;
EMD_API void c_boundary_conditions(const double *t, const emd_complex *z, double phi, int n,
                                   extr_record *record) EMD_NOEXCEPT;

/* Algorithm 1: complex envelopes on nbphases directions. */
EMD_API int c_mean(const double *t, const emd_complex *z, emd_complex *mean, int n, int nbphases,
                   extr_record *record, local_mean_record *workspace) EMD_NOEXCEPT;
EMD_API int c_mean_and_amplitude(const double *t, const emd_complex *z, emd_complex *mean,
                                 double *amplitude, int n, int nbphases, extr_record *record,
                                 local_mean_record *workspace) EMD_NOEXCEPT;
EMD_API int c_stop_sifting(const emd_complex *mean, const double *amplitude, const extr_record *record,
                           const double *stop, int n, int iterations) EMD_NOEXCEPT;
EMD_API int c2_stop_sifting(const emd_complex *mean, const double *amplitude, const extr_record *record,
                            const double *stop, int n, int iterations) EMD_NOEXCEPT EMD_SECOND_NAME(c_stop_sifting); /* = c_stop_sifting */

/* Algorithm 2: real envelopes of the projections on nbphases directions. */
EMD_API int c2_mean(const double *t, const emd_complex *z, emd_complex *mean, int n, int nbphases,
                    extr_record *record, local_mean_record *workspace) EMD_NOEXCEPT;
EMD_API int c2_mean_and_amplitude(const double *t, const emd_complex *z, emd_complex *mean,
                                  double *amplitude, int n, int nbphases, extr_record *record,
                                  local_mean_record *workspace) EMD_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* EMD_CORE_H */
