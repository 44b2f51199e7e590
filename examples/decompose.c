/* A whole decomposition through include/emd.h: decompose, read the rows,
 * free. Built and run by the tests; needs libemd and nothing else.
 *   cc decompose.c -lemd -lm */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "emd.h"

int main(void) {
    enum { N = 1000 };
    static double x[N];
    for (int i = 0; i < N; ++i) x[i] = sin(i / 8.0) + 0.3 * sin(i / 2.0) + i / 1000.0;

    emd_workspace *ws = NULL;
    int status = emd_workspace_create(&ws, N, EMD_REAL, 0, 1);
    if (status != EMD_OK) {
        fprintf(stderr, "emd: %s\n", emd_strerror(status));
        return 1;
    }
    emd_options options;
    emd_options_init(&options, EMD_STOPPING_TEST); /* threshold 0.05, tolerance 0.05 */
    emd_result result = {0};                       /* the library allocates the rows */
    status = emd_decompose(ws, NULL, x, &options, &result);
    if (status != EMD_OK) {
        fprintf(stderr, "emd: %s\n", emd_strerror(status));
        emd_workspace_free(ws);
        return 1;
    }
    /* Row k holds result.n samples; the residue is the last row. */
    double worst = 0.0;
    for (size_t i = 0; i < result.n; ++i) {
        double sum = 0.0;
        for (int k = 0; k < result.rows; ++k) sum += result.imfs[k * result.n + i];
        worst = fmax(worst, fabs(sum - x[i]));
    }
    printf("%d IMFs and the residue; sifting iterations:", result.rows - 1);
    for (int k = 0; k + 1 < result.rows; ++k) printf(" %d", result.iterations[k]);
    printf("\nreconstruction error %.3g\n", worst);
    emd_result_free(&result);
    emd_workspace_free(ws);
    return worst < 1e-9 ? 0 : 1;
}
