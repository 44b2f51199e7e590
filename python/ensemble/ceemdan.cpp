// Improved CEEMDAN. With M(y) the local mean of one IMF extraction (y less
// its first IMF) and E_k(w) the k-th IMF of the noise w alone:
//   r_1 = mean_m M(x + b_0 E_1(w_m)),          b_0 = noise sd(x) / sd(E_1(w_m)),
//   r_k = mean_m M(r_(k-1) + b_(k-1) E_k(w_m)), b_(k-1) = noise sd(r_(k-1)),
//   IMF_k = r_(k-1) - r_k,
// until K IMFs or a residue with too few extrema. The rows add up to x.
//
// E_k(w_m) at stage k comes from the member's noise residue after k - 1
// IMFs: kept between stages while every member's fits the budget, else the
// noise is drawn again from its counter and sifted k times. Both give the
// same bits (one IMF at a time out of a running residue is what a whole
// decomposition does).
#include <cstring>

#include "core/alloc.h"
#include "ensemble/ensemble.h"
#include "ensemble/noise.h"

namespace emd::detail {
namespace {

class CeemdanStage final : public MemberTask {
public:
    CeemdanStage(const EnsembleInput &in, MemberWorkspaces &workspaces, double *kept_residues) noexcept
        : in_(in), workspaces_(workspaces), kept_(kept_residues), one_imf_(member_plan(in, 1)) {}

    // Stage k (from 1) starts from `previous` (x for k = 1); beta is b_(k-1)
    // for k >= 2, and noise * sd(x) for k = 1 (then divided by sd(E_1)).
    void set_stage(int k, const double *previous, double beta) noexcept {
        stage_ = k;
        previous_ = previous;
        beta_ = beta;
    }

    // Out: M(previous + beta E_k(w_m)) and the iterations of its IMF.
    int run(int member, int worker, MemberRows out, MemberStop &stop) noexcept override {
        MemberWorkspace *w = workspaces_.get(worker, in_, true);
        if (w == nullptr) return EMD_ERR_NO_MEMORY;
        const std::size_t doubles = in_.row_doubles();
        double *mode = w->mode.get();
        if (!noise_mode(*w, member, mode, stop)) return EMD_STOPPED;

        double beta = beta_;
        if (stage_ == 1) {
            const double spread = standard_deviation(mode, in_.n, in_.complex);
            beta = spread > 0.0 ? beta_ / spread : 0.0;
        }
        double *y = out.values;
        for (std::size_t i = 0; i < doubles; ++i) y[i] = previous_[i] + beta * mode[i];
        KeepRow imf(0, w->signal.get(), doubles);
        const SiftStatus sifted = w->sift(in_, y, one_imf_, imf, &stop);
        if (sifted == SiftStatus::stopped) return EMD_STOPPED;
        if (sifted != SiftStatus::done) return EMD_ERR_INTERNAL;  // defensive
        out.iterations[0] = imf.was_imf() ? imf.iterations() : 0;
        return EMD_OK;
    }

private:
    // E_k(w_m) into mode, zeros when the noise has no k-th IMF; false when
    // the member gives up.
    bool noise_mode(MemberWorkspace &w, int member, double *mode, MemberStop &stop) noexcept {
        const std::size_t n = in_.n, doubles = in_.row_doubles();
        const auto realisation = static_cast<std::uint64_t>(member);
        double *residue = kept_ != nullptr ? kept_ + static_cast<std::size_t>(member) * doubles : w.noise.get();
        const bool draw = kept_ == nullptr || stage_ == 1;
        if (draw) {
            if (in_.complex)
                complex_noise(in_.seed, realisation, n, residue);
            else
                real_noise(in_.seed, realisation, n, residue);
        }
        // Kept: one more IMF out of the residue left by the earlier stages.
        // Drawn again: the first k IMFs, keeping the k-th.
        const int from_here = kept_ != nullptr ? 1 : stage_;
        KeepRow keep(from_here - 1, mode, doubles);
        const SiftStatus sifted = w.sift(in_, residue, member_plan(in_, from_here), keep, &stop);
        if (sifted == SiftStatus::stopped) return false;
        if (sifted != SiftStatus::done || !keep.was_imf()) std::memset(mode, 0, doubles * sizeof(double));
        return true;
    }

    const EnsembleInput &in_;
    MemberWorkspaces &workspaces_;
    double *kept_;
    Plan one_imf_;
    int stage_ = 1;
    const double *previous_ = nullptr;
    double beta_ = 0.0;
};

// True when r has enough extrema for one more IMF.
bool can_sift(const EnsembleInput &in, MemberWorkspace &w, const double *r) noexcept {
    std::memcpy(w.signal.get(), r, in.row_doubles() * sizeof(double));
    EnsembleInput one = in;
    one.iterations = 1;
    KeepRow imf(0, w.mode.get(), in.row_doubles());
    if (w.sift(one, w.signal.get(), member_plan(one, 1), imf, nullptr) != SiftStatus::done) return false;
    return imf.was_imf();
}

}  // namespace

int run_ceemdan(const EnsembleInput &in, EnsembleRows &out) noexcept {
    const std::size_t doubles = in.row_doubles();
    const int K = in.nb_imfs;
    const auto members = static_cast<std::size_t>(in.ensemble);
    HeapArray<double> kept;
    if (doubles != 0 && members <= in.noise_budget / sizeof(double) / doubles) {
        kept = HeapArray<double>(members * doubles);
        if (!kept) return EMD_ERR_NO_MEMORY;
    }
    MemberWorkspaces workspaces(in.threads);
    if (!workspaces.ok()) return EMD_ERR_NO_MEMORY;
    // The residue r_(k-1) lives in the row that will hold IMF k; r_k is
    // summed into the next row, then the IMF is the difference.
    CeemdanStage stage(in, workspaces, kept.get());
    std::memcpy(out.rows, in.x, doubles * sizeof(double));
    out.count = 1;
    const long long total = static_cast<long long>(in.ensemble) * K;
    int status = EMD_OK;
    for (int k = 1; k <= K; ++k) {
        double *previous = out.rows + static_cast<std::size_t>(k - 1) * doubles;
        double *next = previous + doubles;
        MemberWorkspace *own = workspaces.get(0, in, true);
        if (own == nullptr) {
            status = EMD_ERR_NO_MEMORY;
            break;
        }
        if (!can_sift(in, *own, previous)) break;
        const double beta = in.noise * standard_deviation(previous, in.n, in.complex);
        stage.set_stage(k, previous, beta);
        ProgressReport progress{in.progress, in.progress_user, static_cast<long long>(k - 1) * in.ensemble, total};
        const LoopOutcome loop =
            run_members(in.ensemble, in.threads, doubles, 1, stage, next, &out.iterations[k - 1], progress);
        if (loop.status != EMD_OK) {
            // Stopped or failed within the stage: the residue r_(k-1) stays last.
            std::memset(next, 0, doubles * sizeof(double));
            out.iterations[k - 1] = 0;
            status = loop.status;
            break;
        }
        const double count = static_cast<double>(in.ensemble);
        for (std::size_t i = 0; i < doubles; ++i) {
            next[i] /= count;
            previous[i] -= next[i];
        }
        out.count = k + 1;
        if (loop.stop_asked && k < K) {
            status = EMD_STOPPED;
            break;
        }
    }
    out.too_many_extrema = workspaces.too_many_extrema();
    return status;
}

}  // namespace emd::detail
