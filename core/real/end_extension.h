// The mirror extension of `boundary_conditions` on lists that may also
// carry, slot by slot, the sample each point stands for: a mirrored point
// stands for the sample of the extremum it mirrors, an end sample that joins
// a list for that end. The multivariate mean reads every channel at those
// samples.
#ifndef EMD_CORE_REAL_END_EXTENSION_H
#define EMD_CORE_REAL_END_EXTENSION_H

namespace emd::detail {

// One kind of extremum: its instants, values and (when at is not null)
// samples, the listed extrema from slot 2.
struct EndKind {
    double *t;
    double *v;
    int *at;
};

// On entry nmin minima and nmax maxima sit from slot 2; (t0, x0) and (tn, xn)
// are the first and last instants and values of the n samples. On exit the
// lists are extended as `boundary_conditions` extends them; returns S, the
// points added at each end of each list (the counts grow by 2S), or 0 when
// the lists are left as they were.
int extend_ends(EndKind minima, EndKind maxima, int nmin, int nmax, double t0, double x0, double tn, double xn,
                int n) noexcept;

}  // namespace emd::detail

#endif  // EMD_CORE_REAL_END_EXTENSION_H
