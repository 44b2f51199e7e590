// The C face of the engine (include/emd.h): checks what a native caller
// hands over, runs the sifting driver on a workspace, and hands the rows
// back. Nothing here prints or talks to a host.
#include <climits>
#include <cmath>
#include <new>

#include "core/alloc.h"
#include "core/diagnostics.h"
#include "driver/engine_rows.h"
#include "driver/engine_workspace.h"
#include "driver/instants.h"
#include "driver/engine_options.h"
#include "driver/option_records.h"
#include "driver/row_bound.h"
#include "driver/segments.h"
#include "driver/sift.h"
#include "driver/workspace.h"
#include "emd.h"
#include "options/argument_rules.h"
#include "parallel/array_passes.h"
#include "parallel/pool.h"


namespace emd::detail {

// Only the fields that the chosen ending and criterion use are held to their rules: threshold and
// tolerance are not looked at for fixed iterations, nor iterations for the stopping test. An
// ending or criterion outside the known values is refused.
bool options_valid(const emd_options &o, bool complex) noexcept {
    using options::accepts, options::rule, options::Argument;
    if (o.ending == EMD_STOPPING_TEST) {
        if (!accepts(rule(Argument::threshold), o.threshold)) return false;
        if (!accepts(rule(Argument::tolerance), o.tolerance)) return false;
    } else if (o.ending == EMD_FIXED_ITERATIONS) {
        if (!accepts(rule(Argument::sifting_iterations), o.iterations)) return false;
    } else {
        return false;
    }
    if (!accepts(rule(Argument::nb_imfs), o.nb_imfs)) return false;
    if (!accepts(rule(Argument::max_iterations), o.max_iterations)) return false;
    // A bad sd or s_number is refused only when its own criterion is selected; otherwise it passes
    // through into the plan unchecked.
    if (o.criterion == EMD_CAUCHY && !accepts(rule(Argument::sd), o.sd)) return false;
    if (o.criterion == EMD_S_NUMBER && !accepts(rule(Argument::s_number), o.s_number)) return false;
    if (o.criterion != EMD_THRESHOLD && o.criterion != EMD_CAUCHY && o.criterion != EMD_S_NUMBER) return false;
    if (!accepts(rule(Argument::spline), o.spline)) return false;
    return !complex || accepts(rule(Argument::nbphases), o.nbphases);
}

// Expects options that options_valid has accepted: an ending other than EMD_STOPPING_TEST becomes
// fixed iterations here, and the spline number is cast to SplineKind without a check.
Plan plan_of(const emd_options &options, int threads, int max_imfs, bool index_instants) noexcept {
    Plan plan;
    plan.threads = threads;
    plan.ending = options.ending == EMD_STOPPING_TEST ? Ending::stopping_test : Ending::fixed_iterations;
    plan.stop[0] = options.threshold;
    plan.stop[1] = options.tolerance;
    plan.iterations = options.iterations;
    plan.nb_imfs = options.nb_imfs;
    plan.max_imfs = max_imfs;
    plan.nbphases = options.nbphases;
    plan.index_instants = index_instants;
    plan.unsifted_ends = options.unsifted_ends != 0;
    plan.criterion = options.criterion;
    plan.sd = options.sd;
    plan.s_number = options.s_number;
    plan.max_iterations = options.max_iterations;
    plan.spline = static_cast<SplineKind>(options.spline);
    plan.progress = options.progress;
    plan.progress_user = options.progress_user;
    return plan;
}

namespace {

// EMD_REAL falls to the default, as would an unknown kind; run turns EMD_MULTIVARIATE away before
// it calls this.
MeanKind mean_kind(int kind) noexcept {
    switch (kind) {
        case EMD_COMPLEX_CURVES: return MeanKind::complex_curves;
        case EMD_COMPLEX_PROJECTIONS: return MeanKind::complex_projections;
        default: return MeanKind::real_envelopes;
    }
}

// The whole call, for either kind of signal: the checks, the run, the rows.
int run(emd_workspace *ws, const double *t, const double *x, const emd_options *options, emd_result *result,
        bool complex) noexcept {
    if (ws == nullptr || x == nullptr || options == nullptr || result == nullptr) return EMD_ERR_ARGUMENT;
    // One non-null array or a nonzero capacity marks the record as caller owned, so a caller who
    // wants library arrays must pass it zeroed. A record still holding library arrays has to go
    // through emd_result_free before it is used again, or it would count as caller owned.
    const bool caller_owned = result->imfs != nullptr || result->iterations != nullptr || result->capacity != 0;
    const std::size_t n = ws->n;
    const int limit = imf_limit(n, options->nb_imfs);
    if (caller_owned && (result->imfs == nullptr || result->iterations == nullptr)) return EMD_ERR_ARGUMENT;
    if (!record_known(*options)) return EMD_ERR_OPTIONS;
    if (!options_valid(*options, complex)) return EMD_ERR_ARGUMENT;
    // The signal must match the workspace: a real workspace with a complex call gives false !=
    // true and is refused, and so is the reverse. The arrays kept in the workspace depend on this
    // match.
    if (ws->kind == EMD_MULTIVARIATE || (ws->kind != EMD_REAL) != complex) return EMD_ERR_WORKSPACE;
    if (complex && options->nbphases != ws->nbphases) return EMD_ERR_WORKSPACE;
    // One row more than the IMF limit must fit; for nb_imfs >= 0 this is the number emd_rows_bound
    // returns, so callers can size their arrays with it.
    if (caller_owned && result->capacity < limit + 1) return EMD_ERR_CAPACITY;
    if (t != nullptr && !instants_valid(t, n)) return EMD_ERR_INSTANTS;

    Workspace &w = ws->arrays;
    const Ending ending = options->ending == EMD_STOPPING_TEST ? Ending::stopping_test : Ending::fixed_iterations;
    // A complex sample takes two doubles, real and imaginary part side by side: n = 1000 makes
    // rows of 2000 doubles.
    const std::size_t row_doubles = complex ? 2 * n : n;
    // The cast to int holds because emd_workspace_create refuses any n above INT_MAX - 4.
    if (!w.prepare(static_cast<int>(n), mean_kind(ws->kind), ending)) return EMD_ERR_NO_MEMORY;
    // Must be noted before the next line replaces a null t by the workspace's own instants.
    const bool index_instants = t == nullptr;
    t = instants_or_indices(w, t, n);
    if (t == nullptr) return EMD_ERR_NO_MEMORY;
    // Allocated on the first run and kept for later ones. The size still fits then, since n
    // belongs to the workspace and the kind check above fixes whether the signal is complex.
    if (!w.residue) {
        w.residue = HeapArray<double>(row_doubles);
        if (!w.residue) return EMD_ERR_NO_MEMORY;
    }
    const Plan plan = plan_of(*options, resolve_threads(ws->threads), limit, index_instants);
    // The driver is handed this copy as its residue, so the caller's const x is left as it was.
    copy_doubles(w.residue.get(), x, row_doubles, plan.threads);

    // Comes after every check and allocation above, so a call refused up to here leaves the
    // caller's record untouched.
    open_result(*result, caller_owned, n, complex);

    Diagnostics diagnostics;
    // Both sinks only hold a reference to the result, so making the unused one costs no memory and
    // changes no row.
    CallerRows to_caller(*result, row_doubles, plan.threads);
    LibraryRows to_library(*result, row_doubles, plan.threads);
    // The casts give both branches the common type RowSink, which the conditional needs to bind
    // one reference.
    RowSink &sink = caller_owned ? static_cast<RowSink &>(to_caller) : static_cast<RowSink &>(to_library);
    const SiftStatus status =
        complex ? sift_complex_segments(w, t, reinterpret_cast<emd_complex *>(w.residue.get()), plan, sink, diagnostics)
                : sift_real_segments(w, t, w.residue.get(), plan, sink, diagnostics);
    // Set before close_result, which on lack of memory clears a library-owned record whole, this
    // field included. A stopped run keeps the rows added so far.
    result->too_many_extrema = diagnostics.too_many_extrema;
    return close_result(status, *result, caller_owned);
}

}  // namespace
}  // namespace emd::detail

extern "C" {

// The strings are literals: callers must not free them, and they stay valid for the life of the
// library.
EMD_ENGINE_API const char *emd_strerror(int status) noexcept {
    switch (status) {
        case EMD_OK: return "no error";
        case EMD_STOPPED: return "stopped by the progress callback";
        case EMD_ERR_ARGUMENT: return "invalid argument";
        case EMD_ERR_SIZE: return "signal length out of range";
        case EMD_ERR_INSTANTS: return "instants must be finite and strictly increasing";
        case EMD_ERR_WORKSPACE: return "workspace made for another size, kind or number of directions";
        case EMD_ERR_NO_MEMORY: return "not enough memory";
        case EMD_ERR_CAPACITY: return "result arrays too small for the rows a decomposition may give";
        case EMD_ERR_INTERNAL: return "internal error";
        case EMD_ERR_OPTIONS: return "options record of an unknown size (fill it with its _init routine)";
        case EMD_ERR_SAMPLES: return "samples must be finite";
        default: return "unknown status";
    }
}

// Any ending other than EMD_FIXED_ITERATIONS becomes EMD_STOPPING_TEST. The record is zeroed
// first, so fields not set below, such as the progress callback and unsifted_ends, start null or
// 0.
EMD_ENGINE_API void emd_options_init(emd_options *options, int ending) noexcept {
    if (options == nullptr) return;
    *options = emd_options{};
    using emd::options::default_count, emd::options::default_value, emd::options::Argument;
    options->size = sizeof(emd_options);
    options->ending = ending == EMD_FIXED_ITERATIONS ? EMD_FIXED_ITERATIONS : EMD_STOPPING_TEST;
    options->threshold = default_value(Argument::threshold);
    options->tolerance = default_value(Argument::tolerance);
    options->iterations = default_count(Argument::sifting_iterations);
    options->nb_imfs = default_count(Argument::nb_imfs);
    options->nbphases = default_count(Argument::nbphases);
    options->criterion = EMD_THRESHOLD;
    options->sd = default_value(Argument::sd);
    options->s_number = default_count(Argument::s_number);
    options->max_iterations = default_count(Argument::max_iterations);
    options->spline = default_count(Argument::spline);
}

// The kind is read only when the lookup succeeds; -1 stands for a name that is not known.
EMD_ENGINE_API int emd_spline_from_name(const char *name) noexcept {
    emd::detail::SplineKind kind;
    return emd::detail::spline_kind_from_name(name, kind) ? static_cast<int>(kind) : -1;
}

EMD_ENGINE_API int emd_workspace_create(emd_workspace **workspace, size_t n, int kind, int nbphases,
                                        int threads) noexcept {
    if (workspace == nullptr) return EMD_ERR_ARGUMENT;
    *workspace = nullptr;
    if (kind != EMD_REAL && kind != EMD_COMPLEX_CURVES && kind != EMD_COMPLEX_PROJECTIONS) return EMD_ERR_ARGUMENT;
    using emd::options::accepts, emd::options::rule, emd::options::Argument;
    // The number of directions matters only for complex kinds; for a real workspace any value is
    // accepted and 0 is stored.
    if (kind != EMD_REAL && !accepts(rule(Argument::nbphases), nbphases)) return EMD_ERR_ARGUMENT;
    if (!accepts(rule(Argument::threads), threads)) return EMD_ERR_ARGUMENT;
    if (n == 0 || n > static_cast<size_t>(INT_MAX - 4)) return EMD_ERR_SIZE;
    // The function is noexcept, so a throwing new would end the program; the nothrow form lets the
    // failure come back as a status, with the caller's pointer already null.
    auto *ws = new (std::nothrow) emd_workspace;
    if (ws == nullptr) return EMD_ERR_NO_MEMORY;
    ws->n = n;
    ws->kind = kind;
    ws->nbphases = kind == EMD_REAL ? 0 : nbphases;
    ws->threads = threads;
    *workspace = ws;
    return EMD_OK;
}

EMD_ENGINE_API void emd_workspace_free(emd_workspace *workspace) noexcept { delete workspace; }

// Releases the arrays only when the library owns them, but zeroes the record either way, so a
// caller with arrays of its own must keep separate pointers to them. A second call finds owned at
// 0 and frees nothing.
EMD_ENGINE_API void emd_result_free(emd_result *result) noexcept {
    if (result == nullptr) return;
    if (result->owned) {
        emd::detail::release(result->imfs);
        emd::detail::release(result->iterations);
    }
    *result = emd_result{};
}

// A negative nb_imfs is taken as 0, since this function has no status to report it with.
EMD_ENGINE_API int emd_rows_bound(size_t n, int nb_imfs) noexcept {
    return emd::detail::imf_limit(n, nb_imfs < 0 ? 0 : nb_imfs) + 1;
}

EMD_ENGINE_API int emd_decompose(emd_workspace *workspace, const double *t, const double *x,
                                 const emd_options *options, emd_result *result) noexcept {
    return emd::detail::run(workspace, t, x, options, result, false);
}

// Here z holds n pairs of doubles, 2 * n in all, while n itself counts complex samples.
EMD_ENGINE_API int emd_decompose_complex(emd_workspace *workspace, const double *t, const double *z,
                                         const emd_options *options, emd_result *result) noexcept {
    return emd::detail::run(workspace, t, z, options, result, true);
}

}  // extern "C"
