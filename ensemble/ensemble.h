// The two noise-assisted methods over the sifting driver, and what their
// members share: a workspace per worker, reused from member to member.
#ifndef EMD_ENSEMBLE_ENSEMBLE_H
#define EMD_ENSEMBLE_ENSEMBLE_H

#include <cstddef>
#include <cstdint>

#include "core/diagnostics.h"
#include "driver/sift.h"
#include "driver/workspace.h"
#include "emd.h"
#include "ensemble/member_loop.h"

namespace emd::detail {

// Keeping every CEEMDAN member's noise residue between stages costs
// ensemble * n doubles (2n complex) and saves sifting the noise again for
// each IMF (K (K + 1) / 2 noise IMFs per member instead of K). Kept while it
// fits this budget; regenerated from the noise's counter beyond.
constexpr std::size_t kNoiseResidueBudget = std::size_t{256} << 20;

// The arguments, checked and resolved.
struct EnsembleInput {
    std::size_t n = 0;
    bool complex = false;
    const double *t = nullptr;  // n instants, never null
    const double *x = nullptr;  // n samples or n (re, im) pairs
    double noise = options::default_value(options::Argument::noise);
    int ensemble = options::default_count(options::Argument::ensemble);
    int iterations = options::default_count(options::Argument::iterations);
    int nb_imfs = 1;            // K, within the driver's bound
    int nbphases = options::default_count(options::Argument::nbphases);
    std::uint64_t seed = 0;
    SplineKind spline = static_cast<SplineKind>(options::default_count(options::Argument::ensemble_spline));
    int threads = 1;
    emd_ensemble_progress_fn progress = nullptr;
    void *progress_user = nullptr;
    std::size_t noise_budget = kNoiseResidueBudget;

    std::size_t row_doubles() const noexcept { return complex ? 2 * n : n; }
    MeanKind kind() const noexcept { return complex ? MeanKind::complex_projections : MeanKind::real_envelopes; }
};

// On entry: rows holds (K + 1) * row_doubles zeros and iterations K + 1
// zeros. On exit (EMD_OK, EMD_STOPPED): `count` rows, the residue last, and
// the iterations summed over the members.
struct EnsembleRows {
    double *rows = nullptr;
    long long *iterations = nullptr;
    int count = 0;
    unsigned long long too_many_extrema = 0;
};

int run_eemd(const EnsembleInput &in, EnsembleRows &out) noexcept;
int run_ceemdan(const EnsembleInput &in, EnsembleRows &out) noexcept;

// ---- Shared by the methods ----

// Standard deviation with the n - 1 denominator (0 for one sample); for a
// complex signal, that of |z - mean(z)|. Summed in sample order.
double standard_deviation(const double *x, std::size_t n, bool complex) noexcept;

// A fixed-iteration decomposition into at most nb_imfs IMFs.
Plan member_plan(const EnsembleInput &in, int nb_imfs) noexcept;

// What one worker keeps from member to member.
struct MemberWorkspace {
    Workspace sifting;
    HeapArray<double> signal;  // the member's signal, sifted into its residue
    HeapArray<double> mode;    // a noise IMF (CEEMDAN)
    HeapArray<double> noise;   // a noise realisation sifted into its residue (CEEMDAN, when not kept)
    Diagnostics diagnostics;
    bool ready = false;

    int worker = 0;  // the worker whose workspace this is

    // False when an array could not be had (what was taken is released with the record).
    bool prepare(const EnsembleInput &in, bool ceemdan) noexcept;

    // Sifts with plan; stop, when given, is asked between iterations, and
    // SiftStatus::stopped means the member gives up.
    SiftStatus sift(const EnsembleInput &in, double *residue, const Plan &plan, RowSink &sink,
                    MemberStop *stop) noexcept;
};

// One workspace per worker, made by the worker on first use.
class MemberWorkspaces {
public:
    explicit MemberWorkspaces(int threads) noexcept;
    bool ok() const noexcept { return static_cast<bool>(slots_); }
    MemberWorkspace *get(int worker, const EnsembleInput &in, bool ceemdan) noexcept;
    unsigned long long too_many_extrema() const noexcept;
    ~MemberWorkspaces();
    MemberWorkspaces(const MemberWorkspaces &) = delete;
    MemberWorkspaces &operator=(const MemberWorkspaces &) = delete;

private:
    HeapArray<MemberWorkspace *> slots_;
    int count_ = 0;
};

// Keeps row `index` of a decomposition (into `row`, with its iterations)
// and counts the rows handed over: row `index` was an IMF when more rows
// than index + 1 came.
class KeepRow final : public RowSink {
public:
    KeepRow(int index, double *row, std::size_t doubles) noexcept : index_(index), row_(row), doubles_(doubles) {}
    bool add(const double *row, int iterations) noexcept override;
    bool was_imf() const noexcept { return rows_ > index_ + 1; }
    int iterations() const noexcept { return iterations_; }

private:
    int index_;
    double *row_;
    std::size_t doubles_;
    int rows_ = 0;
    int iterations_ = 0;
};

}  // namespace emd::detail

#endif  // EMD_ENSEMBLE_ENSEMBLE_H
