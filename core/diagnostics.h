// What a computation noticed and could not say itself: the cores never talk
// to the host, so they count here and the caller reports.
#ifndef EMD_CORE_DIAGNOSTICS_H
#define EMD_CORE_DIAGNOSTICS_H

namespace emd::detail {

// An envelope through more extrema than this is past what the spline
// handles well: the knot spacing is then close to the sample spacing, and
// the envelopes follow the signal's noise.
constexpr int kManyExtrema = 30000;

struct Diagnostics {
    unsigned long long too_many_extrema = 0;  // envelopes drawn (or skipped) with too many extrema

    void add(const Diagnostics &other) noexcept { too_many_extrema += other.too_many_extrema; }
};

// The text the host shows for each count of too_many_extrema.
constexpr const char *kTooManyExtremaText = "Too many extrema, interpolation may be unreliable\n";

}  // namespace emd::detail

#endif  // EMD_CORE_DIAGNOSTICS_H
