// Ensemble EMD: the mean over the members of the decompositions of
// x + a s_m w_(m/2), a = noise * sd(x), s_m = +1 for even m and -1 for odd m,
// each into exactly K IMFs and a residue.
#include <cstring>

#include "ensemble/ensemble.h"
#include "ensemble/noise.h"

namespace emd::detail {
namespace {

// A member's rows into its slot: IMFs from row 0, the residue in row K
// whatever the member found, zeros between.
class SlotRows final : public RowSink {
public:
    SlotRows(MemberRows out, std::size_t doubles) noexcept : out_(out), doubles_(doubles) {}
    bool add(const double *row, int iterations) noexcept override {
        std::memcpy(out_.values + static_cast<std::size_t>(rows_) * doubles_, row, doubles_ * sizeof(double));
        out_.iterations[rows_] = iterations;
        ++rows_;
        return true;
    }
    int rows() const noexcept { return rows_; }

private:
    MemberRows out_;
    std::size_t doubles_;
    int rows_ = 0;
};

class EemdMember final : public MemberTask {
public:
    EemdMember(const EnsembleInput &in, MemberWorkspaces &workspaces, double amplitude) noexcept
        : in_(in), workspaces_(workspaces), amplitude_(amplitude), plan_(member_plan(in, in.nb_imfs)) {}

    int run(int member, int worker, MemberRows out, MemberStop &stop) noexcept override {
        MemberWorkspace *w = workspaces_.get(worker, in_, false);
        if (w == nullptr) return EMD_ERR_NO_MEMORY;
        const std::size_t n = in_.n, doubles = in_.row_doubles();
        double *signal = w->signal.get();
        const auto realisation = static_cast<std::uint64_t>(member / 2);
        if (in_.complex)
            complex_noise(in_.seed, realisation, n, signal);
        else
            real_noise(in_.seed, realisation, n, signal);
        const double a = member % 2 == 0 ? amplitude_ : -amplitude_;
        for (std::size_t i = 0; i < doubles; ++i) signal[i] = in_.x[i] + a * signal[i];

        SlotRows rows(out, doubles);
        const SiftStatus sifted = w->sift(in_, signal, plan_, rows, &stop);
        if (sifted == SiftStatus::stopped) return EMD_STOPPED;
        if (sifted != SiftStatus::done) return EMD_ERR_INTERNAL;  // defensive
        const int K = in_.nb_imfs;
        const int found = rows.rows() - 1;
        if (found < K) {
            // The residue moves to the last row; the IMFs this member lacks are zero.
            double *residue = out.values + static_cast<std::size_t>(found) * doubles;
            std::memmove(out.values + static_cast<std::size_t>(K) * doubles, residue, doubles * sizeof(double));
            std::memset(residue, 0, static_cast<std::size_t>(K - found) * doubles * sizeof(double));
            for (int r = found; r <= K; ++r) out.iterations[r] = 0;
        }
        return EMD_OK;
    }

private:
    const EnsembleInput &in_;
    MemberWorkspaces &workspaces_;
    double amplitude_;
    Plan plan_;
};

}  // namespace

int run_eemd(const EnsembleInput &in, EnsembleRows &out) noexcept {
    MemberWorkspaces workspaces(in.threads);
    if (!workspaces.ok()) return EMD_ERR_NO_MEMORY;
    EemdMember task(in, workspaces, in.noise * standard_deviation(in.x, in.n, in.complex));
    const int rows = in.nb_imfs + 1;
    const std::size_t doubles = static_cast<std::size_t>(rows) * in.row_doubles();
    ProgressReport progress{in.progress, in.progress_user, 0, in.ensemble};
    const LoopOutcome loop = run_members(in.ensemble, in.threads, doubles, rows, task, out.rows, out.iterations,
                                         progress);
    out.too_many_extrema = workspaces.too_many_extrema();
    if (loop.status != EMD_OK && loop.status != EMD_STOPPED) return loop.status;
    if (loop.added == 0) {
        // Stopped before any member was done: the signal alone, as its residue.
        std::memcpy(out.rows, in.x, in.row_doubles() * sizeof(double));
        out.iterations[0] = 0;
        out.count = 1;
        return EMD_STOPPED;
    }
    const double members = static_cast<double>(loop.added);
    for (std::size_t i = 0; i < doubles; ++i) out.rows[i] /= members;
    out.count = rows;
    return loop.status;
}

}  // namespace emd::detail
