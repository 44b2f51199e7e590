/* The spectrum's part of the engine header is C: this program includes it
 * as C, fills the records and calls each routine once. */
#include <math.h>
#include <stdio.h>

#include "emd.h"

int main(void) {
    double rows[2 * 64], amplitude[64], frequency[64];
    emd_spectrum_options options;
    emd_spectrum spectrum;
    int i;
    for (i = 0; i < 64; ++i) {
        rows[i] = cos(2.0 * 3.14159265358979323846 * 12.0 * i / 64.0);
        rows[64 + i] = 1.0;
    }
    if (emd_hht(NULL, rows, 64, 1, 0, amplitude, frequency) != EMD_OK) return 1;
    if (fabs(frequency[32] - 0.1875) > 1e-12 || fabs(amplitude[32] - 1.0) > 1e-12) return 2;
    emd_spectrum_options_init(&options);
    options.nb_freq_bins = 4;
    if (emd_hilbert_spectrum(NULL, rows, 64, 2, 0, &options, &spectrum) != EMD_OK) return 3;
    if (spectrum.nb_freq_bins != 4 || spectrum.nb_time_bins != 64 || spectrum.marginal[1] < 63.0) return 4;
    emd_spectrum_free(&spectrum);
    if (spectrum.values != NULL) return 5;
    puts("spectrum header: C ok");
    return 0;
}
