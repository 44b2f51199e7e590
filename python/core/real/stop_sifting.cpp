// The stopping test of `emdc`.
#include "emd_core.h"

namespace {

inline double magnitude(double v) noexcept { return v < 0 ? -v : v; }

}  // namespace

extern "C" {

// mean, amplitude: n values from the last mean routine; record: its extended
// extrema; stop: {threshold, tolerance}; iteration: sifting iterations spent
// on the candidate so far. Returns 1 to accept the candidate: after 1000
// iterations, or when no minimum is above 0, no maximum below 0 and
// |mean| > threshold * |amplitude| at no more than n * tolerance samples.
EMD_API int stop_sifting(const double *mean, const double *amplitude, const extr_record *record,
                         const double *stop, int n, int iteration) noexcept {
    if (iteration >= 1000) return 1;
    for (int k = 0; k < record->min_count; ++k)
        if (record->min_value[k] > 0) return 0;
    for (int k = 0; k < record->max_count; ++k)
        if (record->max_value[k] < 0) return 0;
    const double threshold = stop[0];
    const double limit = static_cast<double>(n) * stop[1];
    double count = 0;
    for (int j = 0; j < n; ++j) {
        if (magnitude(mean[j]) > threshold * magnitude(amplitude[j])) {
            count += 1;
            if (count > limit) return 0;
        }
    }
    return 1;
}

// The absolute value as the test takes it: -0 and NaN come back unchanged.
EMD_API double emd_fabs(double v) noexcept { return magnitude(v); }

}  // extern "C"
