// The real local mean with its diagnostics counted, for the exported wrapper.
#ifndef EMD_CORE_REAL_MEAN_H
#define EMD_CORE_REAL_MEAN_H

#include "core/diagnostics.h"
#include "emd_core.h"

namespace emd::detail {

// `mean` of emd_core.h, counting an envelope with more minima than kManyExtrema.
int mean_counted(const double *t, const double *x, double *out, int n, extr_record *record,
                 local_mean_record *workspace, Diagnostics &diagnostics) noexcept;

}  // namespace emd::detail

#endif  // EMD_CORE_REAL_MEAN_H
