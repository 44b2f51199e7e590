// Every array one decomposition needs, taken once for a size and a kind of
// local mean and reused for any number of signals of that size.
#ifndef EMD_DRIVER_WORKSPACE_H
#define EMD_DRIVER_WORKSPACE_H

#include <cstddef>

#include "core/alloc.h"
#include "core/complex/direction_records.h"
#include "core/real/sifting.h"
#include "emd_core.h"

namespace emd::detail {

// The local mean of one sifting iteration.
enum class MeanKind {
    real_envelopes,       // half the sum of the upper and lower envelopes of a real signal
    complex_curves,       // envelope curves of the plane on each direction
    complex_projections,  // real envelopes of the projections on each direction
};

// The end of sifting of one IMF.
enum class Ending { stopping_test, fixed_iterations };

inline bool is_complex(MeanKind kind) noexcept { return kind != MeanKind::real_envelopes; }

class Workspace {
public:
    Workspace() noexcept = default;
    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;
    ~Workspace();

    // Takes what a decomposition of n samples (n + 4 fits an int) with this
    // mean and ending needs, keeping what an earlier call took; false when an
    // array could not be had (what was taken stays, released by the
    // destructor). A workspace keeps its size and kind once it has any.
    bool prepare(int n, MeanKind kind, Ending ending) noexcept;

    // The complex means' records for up to nbphases directions at once
    // (after prepare); false when an array could not be had.
    bool prepare_directions(int nbphases) noexcept;

    // Every array's pages lent to the system (see lend_pages): for a
    // workspace kept idle between calls.
    void lend_pages() noexcept;

    int n() const noexcept { return n_; }
    MeanKind kind() const noexcept { return kind_; }

    // The real mean: the candidate z, its extrema (and where they sit), the
    // envelopes' workspace; the stopping test keeps mean and amplitude, the
    // fixed ending lists the next extrema into the spare record. The
    // projections' mean keeps its extrema's samples in max_at and min_at
    // (n + 4 each).
    HeapArray<double> z, m, a;
    extr_record extrema{}, spare{};
    HeapArray<int> max_at, min_at, spare_max_at, spare_min_at;
    ExtremaSamples samples{}, spare_samples{};
    local_mean_record envelopes{};
    // The passes' block lists, counts, solve states and sign changes
    // (pass_blocks(n) blocks); the thread count is the plan's, set by the
    // driver.
    HeapArray<int> block_max_at, block_min_at, block_counts, block_states, block_crossings;
    PassScratch pass{};

    // The complex means: candidate, mean and amplitude, with the extrema
    // record and envelope workspace of the kind.
    HeapArray<emd_complex> candidate, mean;
    HeapArray<double> amplitude;
    // Records of their own for the directions after the first, taken by
    // prepare_directions when several threads work the directions side by
    // side.
    DirectionRecords directions;

    // Owned by the engine's callers: generated instants and the running
    // residue (n or 2n doubles).
    HeapArray<double> instants, residue;
    // The caller's instants scaled by a power of two, when their scale is
    // unsafe for the spline (see instants.h); taken only then.
    HeapArray<double> scaled_instants;

private:
    bool prepare_real(Ending ending) noexcept;
    bool prepare_complex() noexcept;

    int n_ = -1;
    MeanKind kind_ = MeanKind::real_envelopes;
};

}  // namespace emd::detail

#endif  // EMD_DRIVER_WORKSPACE_H
