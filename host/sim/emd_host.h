/*
 * emd_host: a small simulated host for the emd_c library.
 *
 * libemd_host defines every host operation the library needs (see
 * gateway/host.h) and offers this C interface to drive it: push arguments
 * on the stack, run a command by name through the library's gateway exactly
 * as a host does, then read what happened: the results published, every
 * error and warning with its exact text. It can also be told to make a host
 * operation fail, so that those paths can be exercised.
 *
 * Load it before libemd_c (link it, or dlopen it with RTLD_GLOBAL first).
 * Not thread-safe: one host, one calling thread, as the library assumes.
 */
#ifndef EMD_HOST_SIM_H
#define EMD_HOST_SIM_H

#if defined(_WIN32)
#  if defined(EMD_HOST_BUILDING)
#    define EMDH_API __declspec(dllexport)
#  else
#    define EMDH_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define EMDH_API __attribute__((visibility("default")))
#else
#  define EMDH_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Variable types on the stack. */
enum {
    EMDH_TYPE_DOUBLE = 1,  /* matrix of doubles, real or complex */
    EMDH_TYPE_STRING = 10  /* a string: not a matrix of doubles */
};

/* The gateway entry of the library (emd_c_). */
typedef int (*emdh_gateway)(void);

/* Tell the host which gateway to call. */
EMDH_API void emdh_set_gateway(emdh_gateway gateway);

/* Empty the stack, the results, the captured messages and the scripted
 * failures. The context record made by the gateway is kept, as a host keeps
 * it for the life of the session. */
EMDH_API void emdh_reset(void);

/* Push an argument; returns its position (from 1), or 0 when the stack is
 * full or rows/cols are negative. Data are copied, in column order. */
EMDH_API int emdh_push_double(int rows, int cols, const double *real);
EMDH_API int emdh_push_complex(int rows, int cols, const double *real, const double *imag);
EMDH_API int emdh_push_string(const char *text);

/* Run a command with every pushed argument and lhs results asked for.
 * Returns 0 when the command name is one of the library's (the six
 * decompositions, eemdc, ceemdanc, hhtc, hhspectrumc, imf_significance, memdc,
 * memdc_fix, emd_sift), -1
 * otherwise.
 * Captured messages and results of the previous run are cleared first; the
 * arguments stay on the stack. */
EMDH_API int emdh_run(const char *command, int lhs);

/* Run with a raw command block: any index (from 1), any counts. */
EMDH_API void emdh_run_raw(int command_index, int rhs, int lhs);

/* ---- What the library did during the last run ---- */

/* Scierror calls: count, and the k-th (from 0) code and formatted text. */
EMDH_API int emdh_error_count(void);
EMDH_API int emdh_error_code(int k);
EMDH_API const char *emdh_error_text(int k);

/* printError calls: count, and the error code of the k-th record passed. */
EMDH_API int emdh_print_error_count(void);
EMDH_API int emdh_print_error_code(int k);

/* Everything sciprint and mexWarnMsgTxt wrote, concatenated. */
EMDH_API const char *emdh_console(void);
EMDH_API const char *emdh_warnings(void);

/* Count-check messages the host issued itself (wrong number of arguments or results). */
EMDH_API int emdh_count_error_count(void);
EMDH_API const char *emdh_count_error_text(int k);

/* Matrices created by createMatrixOfDouble / createComplexMatrixOfDouble or
 * allocated by allocMatrixOfDouble / allocComplexMatrixOfDouble: how many,
 * and the position of the k-th (from 0). */
EMDH_API int emdh_created_count(void);
EMDH_API int emdh_created_position(int k);

/* Was putlhsvar_ called, and what did it publish: number of results and
 * the k-th result (from 1). imag is null for a real matrix. Returns 0 when
 * result k does not exist. */
EMDH_API int emdh_putlhsvar_calls(void);
EMDH_API int emdh_output_count(void);
EMDH_API int emdh_output(int k, int *rows, int *cols, const double **real, const double **imag);

/* The argument at a position as it is now (to check the library left it alone). */
EMDH_API int emdh_argument(int position, int *rows, int *cols, const double **real, const double **imag);

/* The context record: its address (pvApiCtx), the command name it holds,
 * and how many times MyHeapAlloc was called since the process started. */
EMDH_API void *emdh_context(void);
EMDH_API const char *emdh_context_name(void);
EMDH_API int emdh_heap_allocations(void);

/* ---- Scripted failures (cleared by emdh_reset) ---- */

/* The nth call (from 1, counted from the next run) of the named variable
 * operation ("getVarAddressFromPosition", "getVarType", "getMatrixOfDouble",
 * "getComplexMatrixOfDouble", "createMatrixOfDouble",
 * "createComplexMatrixOfDouble", "allocMatrixOfDouble",
 * "allocComplexMatrixOfDouble") returns an error record with this code. */
EMDH_API void emdh_fail_operation(const char *operation, int nth, int code);

/* Make checkrhs_ ("rhs") or checklhs_ ("lhs") reject, or putlhsvar_ ("putlhsvar") fail. */
EMDH_API void emdh_fail_check(const char *which);

#ifdef __cplusplus
}
#endif

#endif /* EMD_HOST_SIM_H */
