/*
 * Supplies what a worker needs to sift one member after another: buffers built on first use, a
 * fixed-iteration plan, and a sift call that picks the real or complex driver. MemberWorkspaces
 * holds one slot per worker and hands it out without locking, which relies on each worker asking
 * only for its own index. KeepRow is a sink that retains a single row of a decomposition.
 */
#include <cmath>
#include <cstring>
#include <new>

#include "driver/row_bound.h"
#include "ensemble/ensemble.h"

namespace emd::detail {

// One pass finds the mean and a second sums the squared deviations. The samples 1, 2, 3 give
// sqrt(2 / 2) = 1; the complex pair 0 and 2 + 2i has mean 1 + i and gives sqrt(4 / 1) = 2.
double standard_deviation(const double *x, std::size_t n, bool complex) noexcept {
    if (n < 2) return 0.0;
    const double count = static_cast<double>(n);
    double mean_re = 0.0, mean_im = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        mean_re += complex ? x[2 * i] : x[i];
        if (complex) mean_im += x[2 * i + 1];
    }
    mean_re /= count;
    mean_im /= count;
    double squares = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = (complex ? x[2 * i] : x[i]) - mean_re;
        squares += d * d;
        if (complex) {
            const double e = x[2 * i + 1] - mean_im;
            squares += e * e;
        }
    }
    return std::sqrt(squares / (count - 1.0));
}

Plan member_plan(const EnsembleInput &in, int nb_imfs) noexcept {
    Plan plan;
    plan.ending = Ending::fixed_iterations;
    plan.iterations = in.iterations;
    plan.nb_imfs = nb_imfs;
    // The number asked for is kept in nb_imfs, while max_imfs is what imf_limit allows for this
    // length.
    plan.max_imfs = imf_limit(in.n, nb_imfs);
    plan.nbphases = in.nbphases;
    plan.spline = in.spline;
    return plan;
}

bool MemberWorkspace::prepare(const EnsembleInput &in, bool ceemdan) noexcept {
    // Sizes are fixed by the first successful call; later calls ignore their arguments, so one
    // workspace serves a single length, kind and method.
    if (ready) return true;
    if (!sifting.prepare(static_cast<int>(in.n), in.kind(), Ending::fixed_iterations)) return false;
    const std::size_t doubles = in.row_doubles();
    signal = HeapArray<double>(doubles);
    if (!signal) return false;
    if (ceemdan) {
        mode = HeapArray<double>(doubles);
        noise = HeapArray<double>(doubles);
        if (!mode || !noise) return false;
    }
    // Set last, so that a call that failed half way is tried again in full.
    ready = true;
    return true;
}

namespace {

struct StopHook {
    MemberStop *stop;
    int worker;
};

// Adapts the driver's progress callback to MemberStop; a non-zero return asks the sifting to stop.
int ask_stop(void *user, int, int) {
    const auto *hook = static_cast<const StopHook *>(user);
    return hook->stop->asked(hook->worker) ? 1 : 0;
}

}  // namespace

SiftStatus MemberWorkspace::sift(const EnsembleInput &in, double *residue, const Plan &plan, RowSink &sink,
                                 MemberStop *stop) noexcept {
    // The hook is added to a copy, leaving the caller's plan unchanged. The hook itself lives on
    // this stack frame, which lasts as long as the sifting call.
    Plan asking = plan;
    StopHook hook{stop, worker};
    if (stop != nullptr) {
        asking.progress = ask_stop;
        asking.progress_user = &hook;
    }
    return in.complex ? sift_complex(sifting, in.t, reinterpret_cast<emd_complex *>(residue), asking, sink,
                                     diagnostics)
                      : sift_real(sifting, in.t, residue, asking, sink, diagnostics);
}

MemberWorkspaces::MemberWorkspaces(int threads) noexcept
    : slots_(HeapArray<MemberWorkspace *>(static_cast<std::size_t>(threads))), count_(threads) {
    // Null marks a worker that has not asked yet; get() and the destructor depend on it.
    if (slots_)
        for (int k = 0; k < count_; ++k) slots_[static_cast<std::size_t>(k)] = nullptr;
}

MemberWorkspaces::~MemberWorkspaces() {
    if (!slots_) return;
    for (int k = 0; k < count_; ++k) delete slots_[static_cast<std::size_t>(k)];
}

MemberWorkspace *MemberWorkspaces::get(int worker, const EnsembleInput &in, bool ceemdan) noexcept {
    MemberWorkspace *&slot = slots_[static_cast<std::size_t>(worker)];
    if (slot == nullptr && (slot = new (std::nothrow) MemberWorkspace) != nullptr) slot->worker = worker;
    // A workspace whose preparation failed stays in its slot, where the destructor frees it.
    if (slot == nullptr || !slot->prepare(in, ceemdan)) return nullptr;
    return slot;
}

// Reads the workers' counters without synchronisation, so call it when no member is running.
unsigned long long MemberWorkspaces::too_many_extrema() const noexcept {
    unsigned long long total = 0;
    for (int k = 0; k < count_; ++k) {
        const MemberWorkspace *w = slots_[static_cast<std::size_t>(k)];
        if (w != nullptr) total += w->diagnostics.too_many_extrema;
    }
    return total;
}

// With index 2 the third row is copied, and a fourth must arrive for was_imf() to hold, because
// the residue comes last. Returning true lets the decomposition go on, so later rows are counted
// too.
bool KeepRow::add(const double *row, int iterations) noexcept {
    if (rows_ == index_) {
        std::memcpy(row_, row, doubles_ * sizeof(double));
        iterations_ = iterations;
    }
    ++rows_;
    return true;
}

}  // namespace emd::detail
