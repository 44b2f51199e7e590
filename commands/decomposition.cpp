#include "commands/decomposition.h"

#include <cstddef>
#include <memory>
#include <utility>

#include "commands/command_frame.h"
#include "commands/imf_list.h"
#include "commands/workspace_store.h"
#include "commands/writers.h"
#include "core/diagnostics.h"
#include "driver/row_bound.h"
#include "driver/segments.h"
#include "driver/sift.h"
#include "parallel/pool.h"
#include "gateway/host.h"
#include "gateway/interrupt.h"
#include "core/alloc.h"
#include "gateway/warnings.h"

namespace emd::detail {
namespace {

// The rows as the host commands have always kept them: a list of nodes.
class ListRows final : public RowSink {
public:
    ListRows(imf_list &list, std::size_t per_sample, int threads) noexcept
        : list_(list), per_sample_(per_sample), threads_(threads) {}
    bool add(const double *row, int iterations) noexcept override {
        return append_node(list_, row, node_doubles(list_, per_sample_), iterations, threads_);
    }

private:
    imf_list &list_;
    std::size_t per_sample_;
    int threads_;
};

class ListGuard {
public:
    explicit ListGuard(int n) noexcept : list(init_imf_list(n)) {}
    ListGuard(const ListGuard &) = delete;
    ListGuard &operator=(const ListGuard &) = delete;
    ~ListGuard() { free_imf_list(list); }
    imf_list list;
};

// The complex means have always warned on the console, once each time.
void show_warnings(const Diagnostics &d) noexcept {
    show_warning(WarningChannel::console, kTooManyExtremaText, d.too_many_extrema);
}

}  // namespace

bool decompose_for_host(const char *fname, MeanKind kind, Ending ending, const CommandInput &in, int rhs,
                        int lhs) noexcept {
    if (!fits_record_size(fname, in.n)) return false;
    ListGuard rows(in.n);
    const int threads = resolve_threads(0);  // EMD_THREADS, or the cores this process may use
    {
        // The working arrays are kept for the next call once the rows are
        // found (their pages lent to the system, see workspace_store.h).
        std::unique_ptr<Workspace> kept = take_workspace(in.n, kind, ending);
        if (!kept || !kept->prepare(in.n, kind, ending)) {
            report_out_of_memory(fname);
            return false;
        }
        Workspace &w = *kept;
        Plan plan;
        plan.ending = ending;
        plan.stop[0] = in.threshold;
        plan.stop[1] = in.tolerance;
        plan.iterations = in.iterations;
        plan.nb_imfs = in.nb_imfs;
        plan.max_imfs = imf_limit(static_cast<std::size_t>(in.n), in.nb_imfs);
        plan.nbphases = in.nbphases;
        plan.criterion = in.criterion;
        plan.sd = in.sd;
        plan.s_number = in.s_number;
        plan.max_iterations = in.max_iterations;
        plan.spline = in.spline;
        plan.threads = threads;
        plan.progress = stop_at_host_interrupt;
        Diagnostics diagnostics;
        ListRows sink(rows.list, is_complex(kind) ? 2 : 1, plan.threads);
        const SiftStatus status =
            is_complex(kind)
                ? sift_complex_segments(w, in.t, reinterpret_cast<emd_complex *>(in.x), plan, sink, diagnostics)
                : sift_real_segments(w, in.t, in.x, plan, sink, diagnostics);
        show_warnings(diagnostics);
        // Short of memory, nothing is kept.
        if (status != SiftStatus::no_memory) keep_workspace(std::move(kept), ending);
        if (status == SiftStatus::no_memory) {
            report_out_of_memory(fname);
            return false;
        }
        if (status == SiftStatus::stopped) {
            report_interrupted(fname);
            return false;
        }
    }
    // The residue is a row now: the reader's copy of X, which held it, is
    // not read again before the frame frees it.
    drop_pages(in.x, static_cast<std::size_t>(in.n) * (is_complex(kind) ? 2 : 1) * sizeof(double));
    give_back_freed_memory();
    return is_complex(kind) ? write_complex_results(rows.list, pvApiCtx, rhs, lhs, true, threads)
                            : write_real_results(rows.list, pvApiCtx, rhs, lhs, true, threads);
}

}  // namespace emd::detail
