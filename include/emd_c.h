/*
 * emd_c: Empirical Mode Decomposition of real and complex signals.
 *
 * The one public header of the library. It declares the host gateway entry,
 * the six interface functions, and every routine of the decomposition with
 * the records they share, so that a native caller can drive a decomposition
 * step by step. Usable from C and from C++.
 *
 * Conventions of the whole interface:
 *   - counts and sizes are 32-bit signed integers, samples and instants doubles;
 *   - records cross the boundary by value where noted, computing routines take
 *     the address of the caller's record and work in place;
 *   - extrema lists keep slots 0 and 1 free for the mirrored points in front:
 *     the k-th extremum found sits in slot k + 2 until the boundary extension;
 *   - every array of a decomposition comes from malloc and is released with the
 *     matching freer (or free, for the readers' copies).
 */
#ifndef EMD_C_H
#define EMD_C_H

#include <stddef.h>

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

/* The host's error record, with the published layout of the host's own.
 * The library reads and writes only iErr (0 = no error). A translation unit
 * that also includes the host's headers defines EMD_HOST_DEFINES_SCIERR first. */
#ifndef EMD_HOST_DEFINES_SCIERR
typedef struct api_Err {
    int iErr;
    int iMsgCount;
    char *pstMsg[5];
} SciErr;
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

/* One IMF (or the residue, with iterations 0). values holds length doubles
 * for a real signal, length emd_complex (2 x length doubles) for a complex one. */
typedef struct imf_node {
    int iterations;
    double *values;
    struct imf_node *next;
} imf_node;

/* The IMFs in the order found, the residue last once appended. */
typedef struct {
    imf_node *first;
    imf_node *last;
    int count;   /* number of nodes */
    int length;  /* samples per node */
} imf_list;

/* Validated arguments of emdc and emdc_fix. t and x are private copies owned
 * by the receiver after a successful read (release them with free). */
typedef struct {
    int n;             /* number of samples */
    int nb_imfs;       /* largest number of IMFs, 0 = no limit */
    int t_generated;   /* 1 when T was empty and 0, 1, ..., n - 1 were generated */
    int nb_iterations; /* sifting iterations per IMF (emdc_fix) */
    double *t;         /* n instants, strictly increasing */
    double *x;         /* n samples; the decomposition turns it into the residue */
    double threshold;  /* stopping-test threshold (emdc) */
    double tolerance;  /* stopping-test tolerance (emdc) */
} emd_input;

/* Validated arguments of the four complex commands. */
typedef struct {
    int n;
    int nb_imfs;
    int nb_iterations; /* cemdc_fix, cemdc2_fix */
    int t_generated;
    int nbphases;      /* number of directions of the bivariate mean */
    double *t;
    emd_complex *x;
    double threshold;  /* cemdc, cemdc2 */
    double tolerance;  /* cemdc, cemdc2 */
} c_emd_input;

/* ---- Host warnings ----------------------------------------------------- */

/* Where the library's warnings go. By default each occurrence is shown as
 * it always has been: through the host's mexWarnMsgTxt (the exported real
 * mean) or sciprint (the complex means and commands), once per occurrence.
 * A host adapter whose host has a warning mechanism of its own installs a
 * handler instead: it is called on the calling thread with the text (no
 * trailing newline) and the number of times it arose, once per command call
 * or routine call. Null restores the default. */
typedef void (*emd_warning_handler)(void *user, const char *text, unsigned long long times);
EMD_API void emd_set_warning_handler(emd_warning_handler handler, void *user) EMD_NOEXCEPT;

/* How a host adapter lets its user interrupt a long command (Ctrl-C): the
 * decomposition commands call the check on the calling thread after each
 * sifting iteration (the ensembles as their members finish); a nonzero
 * answer ends the command with the error "NAME: interrupted.", no result
 * and nothing leaked. Null (the default) removes the check. */
typedef int (*emd_interrupt_check)(void *user);
EMD_API void emd_set_interrupt_check(emd_interrupt_check check, void *user) EMD_NOEXCEPT;

/* ---- Host gateway ------------------------------------------------------ */

/* The entry the host calls for each of the six commands; always returns 0. */
EMD_API int emd_c_(void) EMD_NOEXCEPT;

/* Interface functions, run by the host with the command name; always return 0. */
EMD_API int int_emdc(char *fname) EMD_NOEXCEPT;
EMD_API int int_emdc_fix(char *fname) EMD_NOEXCEPT;
EMD_API int int_cemdc(char *fname) EMD_NOEXCEPT;
EMD_API int int_cemdc_fix(char *fname) EMD_NOEXCEPT;
EMD_API int int_cemdc2(char *fname) EMD_NOEXCEPT;
EMD_API int int_cemdc2_fix(char *fname) EMD_NOEXCEPT;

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

/* ---- Commands ---------------------------------------------------------- */

/* Argument readers: the code of *err is 0 on success, nonzero after the
 * reader reported the problem through the host (the record then owns nothing). */
EMD_API emd_input get_input(void *context, int nb_args, SciErr *err) EMD_NOEXCEPT;
EMD_API emd_input get_input_fix(void *context, int nb_args, SciErr *err) EMD_NOEXCEPT;
EMD_API c_emd_input c_get_input(void *context, int nb_args, SciErr *err) EMD_NOEXCEPT;
EMD_API c_emd_input c_get_input_fix(void *context, int nb_args, SciErr *err) EMD_NOEXCEPT;

EMD_API imf_list init_imf_list(int length) EMD_NOEXCEPT;
EMD_API imf_list c_init_imf_list(int length) EMD_NOEXCEPT EMD_SECOND_NAME(init_imf_list); /* = init_imf_list */
/* Append a copy of list->length samples as a new last node. */
EMD_API void add_imf(imf_list *list, const double *values, int iterations) EMD_NOEXCEPT;
EMD_API void c_add_imf(imf_list *list, const emd_complex *values, int iterations) EMD_NOEXCEPT;
EMD_API void free_imf_list(imf_list list) EMD_NOEXCEPT;
EMD_API void c_free_imf_list(imf_list list) EMD_NOEXCEPT EMD_SECOND_NAME(free_imf_list); /* = free_imf_list */

/* Create the host results: the IMF matrix at rhs + 1, the counts row at rhs + 2 when lhs > 1. */
EMD_API void write_output(imf_list list, void *context, int rhs, int lhs) EMD_NOEXCEPT;
EMD_API void c_write_output(imf_list list, void *context, int rhs, int lhs) EMD_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* EMD_C_H */
