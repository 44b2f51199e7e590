/* engine_time N REPEATS: the best wall time, in seconds, of one whole
 * decomposition through include/emd.h (workspace made, emd_fix with 10
 * iterations, rows freed), on sin(2πi/50) + 0.5 sin(2πi/7.3) +
 * 0.25 sin(2πi/400) + 1e-4 i. bench/python_overhead.py sets the Python
 * module's time for the same work against it. */
#define _POSIX_C_SOURCE 199309L
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "emd.h"

static double now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + 1e-9 * (double)ts.tv_nsec;
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: engine_time N REPEATS\n");
        return 2;
    }
    const size_t n = (size_t)strtoull(argv[1], NULL, 10);
    const int repeats = atoi(argv[2]);
    const double pi = 3.14159265358979323846;
    double *x = malloc(n * sizeof *x);
    if (n == 0 || repeats < 1 || x == NULL) return 2;
    for (size_t i = 0; i < n; ++i) {
        const double k = (double)i;
        x[i] = sin(2 * pi * k / 50) + 0.5 * sin(2 * pi * k / 7.3) + 0.25 * sin(2 * pi * k / 400) + 1e-4 * k;
    }
    emd_options options;
    emd_options_init(&options, EMD_FIXED_ITERATIONS);
    double best = INFINITY;
    int rows = 0;
    for (int r = 0; r < repeats; ++r) {
        const double start = now();
        emd_workspace *workspace = NULL;
        emd_result result = {0};
        int status = emd_workspace_create(&workspace, n, EMD_REAL, 0, 1);
        if (status == EMD_OK) status = emd_decompose(workspace, NULL, x, &options, &result);
        emd_workspace_free(workspace);
        rows = result.rows;
        emd_result_free(&result);
        const double elapsed = now() - start;
        if (status != EMD_OK) {
            fprintf(stderr, "engine_time: %s\n", emd_strerror(status));
            return 1;
        }
        if (elapsed < best) best = elapsed;
    }
    printf("%.9f %d\n", best, rows);
    free(x);
    return 0;
}
