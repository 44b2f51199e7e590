/*
 * emd_c: Empirical Mode Decomposition of real and complex signals.
 *
 * The public header of the library. It declares the host gateway entry,
 * the six interface functions and the commands' readers and writers, and
 * includes the numerical core's header (emd_core.h, installed beside it),
 * which declares every routine of the decomposition with the records they
 * share, so that a native caller can drive a decomposition step by step.
 * Usable from C and from C++.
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

/* The numerical core's records (extr_record, local_mean_record,
 * emd_complex) and routines, and the export macros. */
#include "emd_core.h"

#ifdef __cplusplus
extern "C" {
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
