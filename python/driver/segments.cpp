#include "driver/segments.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "core/alloc.h"
#include "core/runs.h"
#include "driver/row_bound.h"

namespace emd::detail {
namespace {

constexpr int kShortestSilence = 16;

struct Run {
    int lo, hi;  // samples lo..hi, both included
};

inline bool same(double a, double b) noexcept { return a == b; }
inline bool same(const emd_complex &a, const emd_complex &b) noexcept { return a.re == b.re && a.im == b.im; }

inline double part(double s, int) noexcept { return s; }
inline double part(const emd_complex &s, int k) noexcept { return k == 0 ? s.re : s.im; }

template <class Sample>
constexpr int kParts = std::is_same_v<Sample, double> ? 1 : 2;

// Whether some samples lie both above and below a value, in one part.
template <class Sample>
bool around(const Sample *x, int from, int to, const Sample &v) noexcept {
    for (int k = 0; k < kParts<Sample>; ++k) {
        bool above = false, below = false;
        for (int i = from; i < to; ++i) {
            above = above || part(x[i], k) > part(v, k);
            below = below || part(x[i], k) < part(v, k);
        }
        if (above && below) return true;
    }
    return false;
}

// The runs of at least kShortestSilence equal samples, into out (when not
// null); returns how many.
template <class Sample>
int long_runs(const Sample *x, int n, Run *out) noexcept {
    int count = 0;
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && same(x[j], x[i])) ++j;
        if (j - i >= kShortestSilence) {
            if (out != nullptr) out[count] = Run{i, j - 1};
            ++count;
        }
        i = j;
    }
    return count;
}

// The median gap between consecutive extrema of each part (gaps: room for
// kParts * n), 0 when there is no gap.
template <class Sample>
int typical_spacing(const Sample *x, int n, int *gaps) noexcept {
    int count = 0;
    for (int k = 0; k < kParts<Sample>; ++k) {
        int previous = -1;
        list_extrema_with_runs(
            n, [&](int i) { return part(x[i], k); },
            [&](int, int i) {
                if (previous >= 0 && i > previous) gaps[count++] = i - previous;
                previous = i;
            });
    }
    if (count == 0) return 0;
    std::nth_element(gaps, gaps + count / 2, gaps + count);
    return gaps[count / 2];
}

template <class Sample>
bool is_silence(const Sample *x, int n, Run r, int spacing) noexcept {
    const int length = r.hi - r.lo + 1;
    if (spacing == 0 || length < 2 * spacing || length == n) return false;
    const int beside = (length + 1) / 2;
    const Sample v = x[r.lo];
    if (r.lo > 0 && !around(x, std::max(0, r.lo - beside), r.lo, v)) return false;
    return r.hi == n - 1 || around(x, r.hi + 1, std::min(n, r.hi + 1 + beside), v);
}

// The IMF rows of the whole signal, each taken (zeroed) when a segment
// first reaches it, and given back as soon as it is handed over.
class RowStore {
public:
    RowStore(int capacity, std::size_t row_doubles) noexcept
        : rows_(static_cast<std::size_t>(capacity)), capacity_(capacity), row_doubles_(row_doubles) {
        if (rows_)
            for (int k = 0; k < capacity_; ++k) rows_[static_cast<std::size_t>(k)] = nullptr;
    }
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;
    ~RowStore() {
        if (rows_)
            for (int k = 0; k < capacity_; ++k) release(rows_[static_cast<std::size_t>(k)]);
    }
    bool ok() const noexcept { return static_cast<bool>(rows_); }
    int capacity() const noexcept { return capacity_; }
    std::size_t row_doubles() const noexcept { return row_doubles_; }
    // Null when it could not be had.
    double *row(int k) noexcept {
        double *&r = rows_[static_cast<std::size_t>(k)];
        if (r == nullptr) r = allocate_zeroed<double>(row_doubles_);
        return r;
    }
    void give_back(int k) noexcept {
        release(rows_[static_cast<std::size_t>(k)]);
        rows_[static_cast<std::size_t>(k)] = nullptr;
    }

private:
    HeapArray<double *> rows_;
    int capacity_;
    std::size_t row_doubles_;
};

// A segment's rows into the rows of the whole signal, at the segment's
// samples: the k-th row handed over into row k, the most iterations kept.
class SegmentRows final : public RowSink {
public:
    SegmentRows(RowStore &store, int *iterations, std::size_t offset, std::size_t doubles) noexcept
        : store_(store), iterations_(iterations), offset_(offset), doubles_(doubles) {}

    bool add(const double *row, int iterations) noexcept override {
        if (added_ >= store_.capacity()) return false;  // defensive: the capacity covers the bound
        double *to = store_.row(added_);
        if (to == nullptr) return false;
        std::memcpy(to + offset_, row, doubles_ * sizeof(double));
        iterations_[added_] = std::max(iterations_[added_], iterations);
        ++added_;
        return true;
    }

    // The last row handed over was the segment's residue, which stays in
    // the residue of the whole signal: its place in the IMF rows is zero
    // again. Returns the segment's IMF count.
    int imfs() noexcept {
        if (added_ == 0) return 0;
        std::memset(store_.row(added_ - 1) + offset_, 0, doubles_ * sizeof(double));
        return added_ - 1;
    }

private:
    RowStore &store_;
    int *iterations_;
    std::size_t offset_, doubles_;
    int added_ = 0;
};

// sift(workspace, t, residue, plan, sink): the driver of the kind.
template <class Sample, class Sift>
SiftStatus sift_segments(Workspace &whole, const double *t, Sample *residue, const Plan &plan, RowSink &sink,
                         Sift sift) noexcept {
    const int n = whole.n();
    const int candidates = long_runs(residue, n, nullptr);
    if (candidates == 0) return sift(whole, t, residue, plan, sink);
    HeapArray<Run> runs(static_cast<std::size_t>(candidates));
    if (!runs) return SiftStatus::no_memory;
    long_runs(residue, n, runs.get());
    int silences = 0;
    {
        HeapArray<int> gaps(static_cast<std::size_t>(kParts<Sample>) * static_cast<std::size_t>(n));
        if (!gaps) return SiftStatus::no_memory;
        const int spacing = typical_spacing(residue, n, gaps.get());
        for (int k = 0; k < candidates; ++k)
            if (is_silence(residue, n, runs[k], spacing)) runs[silences++] = runs[k];
    }
    if (silences == 0) return sift(whole, t, residue, plan, sink);

    const std::size_t per = kParts<Sample>;
    RowStore rows(plan.max_imfs + 1, per * static_cast<std::size_t>(n));
    HeapArray<int> iterations = HeapArray<int>::adopt(allocate_zeroed<int>(static_cast<std::size_t>(rows.capacity())));
    if (!rows.ok() || !iterations) return SiftStatus::no_memory;

    int imf_rows = 0;
    SiftStatus status = SiftStatus::done;
    for (int s = 0, begin = 0; s <= silences && status == SiftStatus::done; ++s) {
        const int end = s < silences ? runs[s].lo : n;
        if (end > begin) {
            const int m = end - begin;
            Workspace w;
            if (!w.prepare(m, whole.kind(), plan.ending)) return SiftStatus::no_memory;
            Plan own = plan;
            own.index_instants = false;
            own.max_imfs = std::min(plan.max_imfs, imf_limit(static_cast<std::size_t>(m), plan.nb_imfs));
            SegmentRows into(rows, iterations.get(), per * static_cast<std::size_t>(begin),
                             per * static_cast<std::size_t>(m));
            status = sift(w, t + begin, residue + begin, own, into);
            imf_rows = std::max(imf_rows, into.imfs());
        }
        if (s < silences) begin = runs[s].hi + 1;
    }
    if (status == SiftStatus::no_memory) return status;
    for (int k = 0; k < imf_rows; ++k) {
        if (!sink.add(rows.row(k), iterations[k])) return SiftStatus::no_memory;
        rows.give_back(k);
    }
    if (!sink.add(reinterpret_cast<const double *>(residue), 0)) return SiftStatus::no_memory;
    return status;
}

}  // namespace

SiftStatus sift_real_segments(Workspace &workspace, const double *t, double *residue, const Plan &plan,
                              RowSink &sink, Diagnostics &diagnostics) noexcept {
    return sift_segments(workspace, t, residue, plan, sink,
                         [&](Workspace &w, const double *tt, double *r, const Plan &p, RowSink &s) noexcept {
                             return sift_real(w, tt, r, p, s, diagnostics);
                         });
}

SiftStatus sift_complex_segments(Workspace &workspace, const double *t, emd_complex *residue, const Plan &plan,
                                 RowSink &sink, Diagnostics &diagnostics) noexcept {
    return sift_segments(workspace, t, residue, plan, sink,
                         [&](Workspace &w, const double *tt, emd_complex *r, const Plan &p, RowSink &s) noexcept {
                             return sift_complex(w, tt, r, p, s, diagnostics);
                         });
}

}  // namespace emd::detail
