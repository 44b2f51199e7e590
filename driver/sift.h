// The one sifting loop of every decomposition: IMF after IMF out of a
// running residue, each sifted until its ending says so, over any kind of
// local mean. Host-free: it returns a status and hands its rows to a sink.
#ifndef EMD_DRIVER_SIFT_H
#define EMD_DRIVER_SIFT_H

#include "core/diagnostics.h"
#include "driver/multivariate_mean.h"
#include "driver/workspace.h"
#include "emd.h"
#include "emd_core.h"
#include "core/spline/shaped.h"
#include "options/argument_rules.h"

namespace emd::detail {

// How to decompose; the values are taken as checked.
struct Plan {
    Ending ending = Ending::stopping_test;
    double stop[2] = {options::default_value(options::Argument::threshold),
                      options::default_value(options::Argument::tolerance)};  // threshold, tolerance (stopping test)
    int iterations = options::default_count(options::Argument::sifting_iterations);  // fixed ending
    int criterion = EMD_THRESHOLD;  // stopping test: emd_criterion
    double sd = options::default_value(options::Argument::sd);
    int s_number = options::default_count(options::Argument::s_number);
    int max_iterations = options::default_count(options::Argument::max_iterations);  // either ending; multivariate too
    int nb_imfs = 0;                // 0 = no limit
    int max_imfs = 0;               // the bound the decomposition never passes (see row_bound.h)
    int nbphases = options::default_count(options::Argument::nbphases);  // complex means
    int threads = 1;                // at most this many threads, the calling one among them
    bool index_instants = false;    // T holds 0, 1, ..., n - 1 (the engine's own, when none is given)
    bool unsifted_ends = false;     // a residue passing the stopping test unsifted ends the decomposition
    SplineKind spline = SplineKind::natural;  // the envelopes' curve (of each coordinate, complex kinds)
    emd_progress_fn progress = nullptr;
    void *progress_user = nullptr;
};

// Where the rows go, in the order found: IMFs, then the residue (0
// iterations). A row is n doubles, or n (re, im) pairs for a complex signal.
class RowSink {
public:
    virtual ~RowSink() = default;
    // False when the row could not be kept (no memory): the decomposition ends.
    virtual bool add(const double *row, int iterations) noexcept = 0;
};

enum class SiftStatus {
    done,       // every row handed over
    stopped,    // the progress callback asked to stop: the IMFs so far and the residue handed over
    no_memory,  // the sink could not keep a row
};

// Decomposes residue (n samples on instants t, both as prepared for
// workspace.n()), which ends as the final residue. The workspace must be
// prepared for the plan's ending. Counts what the means noticed into
// diagnostics.
SiftStatus sift_real(Workspace &workspace, const double *t, double *residue, const Plan &plan, RowSink &sink,
                     Diagnostics &diagnostics) noexcept;
SiftStatus sift_complex(Workspace &workspace, const double *t, emd_complex *residue, const Plan &plan,
                        RowSink &sink, Diagnostics &diagnostics) noexcept;

// The same for n samples of N channels, residue[i * N + c], with the arrays
// prepared for n, N and the plan's ending; the rows handed over are in that
// layout too. scaled_instants takes the instants when their scale is unsafe.
SiftStatus sift_multivariate(MultivariateArrays &arrays, HeapArray<double> &scaled_instants, const double *t,
                             double *residue, const Plan &plan, RowSink &sink) noexcept;

}  // namespace emd::detail

#endif  // EMD_DRIVER_SIFT_H
