// Interior extrema of a real signal.
#include "core/real/sifting.h"
#include "core/runs.h"
#include "emd_core.h"

extern "C" {

// t, x: n instants and samples; record: OUT, counts and the extrema from
// slot 2 (slots 0 and 1 and the slots past the last one are left alone).
// A sample in no run of equal values is a minimum when it is at most both
// neighbours, a maximum when at least both (a NaN sample and its
// neighbours never are). A run inside the signal is one extremum at its
// middle sample when it is above (below) both neighbours, and none
// otherwise; a run touching an end is none.
EMD_API void extr(const double *t, const double *x, int n, extr_record *record) noexcept {
    emd::detail::ExtremaWriter found(*record);
    emd::detail::list_extrema_with_runs(
        n, [=](int i) { return x[i]; },
        [&](int kind, int i) {
            if (kind == emd::detail::kRunMinima)
                found.minimum(t[i], x[i]);
            else
                found.maximum(t[i], x[i]);
        });
    found.finish();
}

}  // extern "C"
