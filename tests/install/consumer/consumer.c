/* A program of an installed emd_c: checks that the library loaded is the
 * version of the header, decomposes a few samples through include/emd.h and
 * checks that the rows add up to the signal. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <emd.h>

int main(void) {
    char header[32];
    snprintf(header, sizeof header, "%d.%d.%d", EMD_VERSION_MAJOR, EMD_VERSION_MINOR, EMD_VERSION_PATCH);
    if (strcmp(header, emd_version()) != 0) {
        fprintf(stderr, "the header is version %s, the library %s\n", header, emd_version());
        return 1;
    }

    enum { n = 200 };
    double x[n];
    for (int i = 0; i < n; ++i) x[i] = sin(0.3 * i) + 0.5 * sin(1.7 * i) + 0.01 * i;

    emd_workspace *workspace = NULL;
    int status = emd_workspace_create(&workspace, n, EMD_REAL, 0, 1);
    if (status != EMD_OK) {
        fprintf(stderr, "emd_workspace_create: %s\n", emd_strerror(status));
        return 1;
    }
    emd_options options;
    emd_options_init(&options, EMD_STOPPING_TEST);
    emd_result result = {0};
    status = emd_decompose(workspace, NULL, x, &options, &result);
    emd_workspace_free(workspace);
    if (status != EMD_OK) {
        fprintf(stderr, "emd_decompose: %s\n", emd_strerror(status));
        return 1;
    }
    double error = 0;
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (int r = 0; r < result.rows; ++r) sum += result.imfs[(size_t)r * n + (size_t)i];
        if (fabs(sum - x[i]) > error) error = fabs(sum - x[i]);
    }
    printf("%d IMFs and the residue, reconstruction error %.3g\n", result.rows - 1, error);
    const int ok = result.rows >= 2 && error < 1e-12;
    emd_result_free(&result);
    return ok ? 0 : 1;
}
