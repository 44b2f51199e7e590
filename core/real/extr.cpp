// Interior extrema of a real signal.
#include "core/real/sifting.h"
#include "emd_c.h"

extern "C" {

// t, x: n instants and samples; record: OUT, counts and the extrema from
// slot 2 (slots 0 and 1 and the slots past the last one are left alone).
// Both tests are non-strict, so each inner sample of a flat run is listed
// as a minimum and as a maximum; a NaN sample and its neighbours never are.
EMD_API void extr(const double *t, const double *x, int n, extr_record *record) noexcept {
    emd::detail::ExtremaWriter found(*record);
    for (int i = 1; i < n - 1; ++i) found.test(t[i], x[i - 1], x[i], x[i + 1]);
    found.finish();
}

}  // extern "C"
