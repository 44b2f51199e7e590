/*
 * The library's only door to its host.
 *
 * These operations and data are not defined in the library: they are
 * resolved from the host process when the library is loaded, as an
 * extension's are. The simulated host (host/sim) defines all of them; a
 * real host defines the variable and output operations itself, and a small
 * adapter supplies the command block, the result table, the count checks,
 * putlhsvar_, MyHeapAlloc and pvApiCtx where the host no longer has them.
 */
#ifndef EMD_GATEWAY_HOST_H
#define EMD_GATEWAY_HOST_H

#include <stddef.h>

#include "emd_c.h" /* SciErr */

#if defined(_WIN32) && !defined(EMD_HOST_BUILDING)
#  define EMD_HOST_IMPORT __declspec(dllimport)
#elif defined(_WIN32)
#  define EMD_HOST_IMPORT __declspec(dllexport)
#elif defined(__GNUC__)
#  define EMD_HOST_IMPORT __attribute__((visibility("default")))
#else
#  define EMD_HOST_IMPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Host variable types: a matrix of doubles, real or complex; a matrix of strings. */
enum { EMD_HOST_MATRIX_OF_DOUBLE = 1, EMD_HOST_MATRIX_OF_STRING = 10 };

/* Largest number of results a command publishes through the result table. */
enum { EMD_HOST_MAX_RESULTS = 8 };

/* The command block: which command runs, with how many results and arguments. */
typedef struct {
    int command; /* current-command index, from 1 */
    int lhs;     /* number of results asked for */
    int rhs;     /* number of arguments passed */
} emd_host_command_block;

/* The result-position table: entry k (lhsvar[k - 1]) is the host position
 * returned as result k. */
typedef struct {
    int lhsvar[EMD_HOST_MAX_RESULTS];
} emd_host_result_table;

/* The context record that pvApiCtx points to: the name of the running command. */
typedef struct {
    char *pstName;
} emd_host_context;

/* An interface function as the host runs it. */
typedef int (*emd_host_gatefunc)(char *fname);

EMD_HOST_IMPORT extern void *pvApiCtx;
EMD_HOST_IMPORT extern emd_host_command_block com_;
EMD_HOST_IMPORT extern emd_host_result_table intersci_;

/* Variable access. */
EMD_HOST_IMPORT SciErr getVarAddressFromPosition(void *context, int position, int **address);
EMD_HOST_IMPORT SciErr getVarType(void *context, int *address, int *type);
EMD_HOST_IMPORT int isVarComplex(void *context, int *address);
EMD_HOST_IMPORT SciErr getMatrixOfDouble(void *context, int *address, int *rows, int *cols, double **real);
EMD_HOST_IMPORT SciErr getComplexMatrixOfDouble(void *context, int *address, int *rows, int *cols,
                                                double **real, double **imag);
/* The host's three-call protocol: with lengths and strings null, the
 * dimensions; with lengths, each string's length (without its NUL); with
 * strings, rows x cols buffers of length + 1 chars filled. */
EMD_HOST_IMPORT SciErr getMatrixOfString(void *context, int *address, int *rows, int *cols, int *lengths,
                                         char **strings);
EMD_HOST_IMPORT SciErr createMatrixOfDouble(void *context, int position, int rows, int cols,
                                            const double *real);
EMD_HOST_IMPORT SciErr createComplexMatrixOfDouble(void *context, int position, int rows, int cols,
                                                   const double *real, const double *imag);
/* A matrix the host allocates and the library fills (the host does not copy
 * it): *real (and *imag) point at rows x cols doubles, column by column, of
 * undefined contents until written. */
EMD_HOST_IMPORT SciErr allocMatrixOfDouble(void *context, int position, int rows, int cols, double **real);
EMD_HOST_IMPORT SciErr allocComplexMatrixOfDouble(void *context, int position, int rows, int cols, double **real,
                                                  double **imag);
EMD_HOST_IMPORT int printError(SciErr *error, int last_message);

/* Interpreter support. */
EMD_HOST_IMPORT int checkrhs_(char *fname, int *minimum, int *maximum, unsigned long fname_length);
EMD_HOST_IMPORT int checklhs_(char *fname, int *minimum, int *maximum, unsigned long fname_length);
EMD_HOST_IMPORT int putlhsvar_(void);
EMD_HOST_IMPORT int sci_gateway_without_putlhsvar(char *fname, emd_host_gatefunc function);
EMD_HOST_IMPORT void *MyHeapAlloc(size_t size, const char *file, int line);

/* Output. The library passes every text as an argument of a constant
 * format, never as a format of its own. */
EMD_HOST_IMPORT int Scierror(int code, const char *format, ...);
EMD_HOST_IMPORT void sciprint(const char *format, ...);
EMD_HOST_IMPORT void mexWarnMsgTxt(const char *text);

#ifdef __cplusplus
}
#endif

#endif /* EMD_GATEWAY_HOST_H */
