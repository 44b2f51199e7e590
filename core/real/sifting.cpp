// The real sifting passes over one block of samples (see block_passes.h).
#include "core/real/block_passes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/runs.h"
#include "core/spline/cursor.h"
#include "core/spline/envelope_fill.h"
#include "core/spline/shaped.h"
#include "core/spline/solve.h"

// The passes over every sample, built twice on x86-64 ELF systems: for
// processors with AVX2 (twice the lanes per instruction) and for any
// other, the loader picking one. Both compute the same operations on the
// same values, so give the same bits. Not under ThreadSanitizer, whose
// runtime is not up yet when the loader runs the choosing code. Clang
// refuses `flatten` on a cloned function; it inlines the small helpers of
// these passes anyway.
#if defined(__x86_64__) && defined(__ELF__) && defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define EMD_SAMPLE_PASS __attribute__((target_clones("avx2", "default")))
#elif defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#define EMD_SAMPLE_PASS __attribute__((flatten, target_clones("avx2", "default")))
#else
#define EMD_SAMPLE_PASS
#endif

namespace emd::detail {

namespace {


// How each of `count` samples (count <= 64) compares with the one before:
// bit b of `falls` set when p[b] <= p[b - 1], of `rises` when
// p[b] >= p[b - 1]. A comparison with a NaN is false both ways, as in the
// scalar tests; equal samples set both bits.
inline void compare_block(const double *p, int count, std::uint64_t &falls, std::uint64_t &rises) noexcept {
    std::uint64_t lo = 0, hi = 0;
    int b = 0;
#if defined(__SSE2__)
    for (; b + 2 <= count; b += 2) {
        const __m128d here = _mm_loadu_pd(p + b);
        const __m128d before = _mm_loadu_pd(p + b - 1);
        lo |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmple_pd(here, before))) << b;
        hi |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmpge_pd(here, before))) << b;
    }
#endif
    for (; b < count; ++b) {
        lo |= static_cast<std::uint64_t>(p[b] <= p[b - 1]) << b;
        hi |= static_cast<std::uint64_t>(p[b] >= p[b - 1]) << b;
    }
    falls = lo;
    rises = hi;
}

// Bit b set when p[b] < 0 (count <= 64; a NaN or -0 is not), as the
// scalar test of zero_crossings.
inline std::uint64_t negative_block(const double *p, int count) noexcept {
    std::uint64_t bits = 0;
    int b = 0;
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd();
    for (; b + 2 <= count; b += 2)
        bits |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmplt_pd(_mm_loadu_pd(p + b), zero))) << b;
#endif
    for (; b < count; ++b) bits |= static_cast<std::uint64_t>(p[b] < 0.0) << b;
    return bits;
}

// The extrema among samples lo .. hi - 1 (1 <= lo, hi <= n - 1; z read from
// lo - 1 to hi), their samples appended to min_at and max_at. The tests
// run 64 samples at a time without a branch per sample: sample i is a
// minimum when it falls from i - 1 and i + 1 rises from it (z[i + 1] >=
// z[i] is z[i] <= z[i + 1]), a maximum when it rises and i + 1 falls. A
// group of samples base..base+63 needs the comparisons of base..base+64:
// those of base come from the group before. `equal` is set when a sample
// lo .. hi equals the one before it (both comparisons hold). With
// Crossings, `crossings` also gets the sign changes between samples i - 1
// and i for lo <= i < hi (0 counted as positive), as zero_crossings counts
// them, from the same groups of samples.
template <bool Crossings>
inline void scan_range(const double *z, int lo, int hi, int *min_at, int *max_at, int &mins, int &maxs,
                       bool &equal, long long &crossings) noexcept {
    const auto end = static_cast<std::size_t>(hi);
    const auto first = static_cast<std::size_t>(lo);
    std::uint64_t fell = z[first] <= z[first - 1], rose = z[first] >= z[first - 1];
    std::uint64_t equals = fell & rose;
    int found_min = 0, found_max = 0;
    std::uint64_t was_negative = Crossings ? z[first - 1] < 0.0 : 0;
    long long changes = 0;
    for (std::size_t base = first; base < end; base += 64) {
        const int count = static_cast<int>(std::min<std::size_t>(64, end - base));
        std::uint64_t falls, rises;  // of samples base+1..base+count
        if (count == 64)
            compare_block(z + base + 1, 64, falls, rises);
        else
            compare_block(z + base + 1, count, falls, rises);
        if constexpr (Crossings) {
            const std::uint64_t negative = negative_block(z + base, count);  // samples base..base+count-1
            const std::uint64_t in_group = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
            changes += __builtin_popcountll((negative ^ ((negative << 1) | was_negative)) & in_group);
            was_negative = (negative >> (count - 1)) & 1;
        }
        equals |= falls & rises;
        std::uint64_t minima = ((falls << 1) | fell) & rises;
        std::uint64_t maxima = ((rises << 1) | rose) & falls;
        while (minima != 0) {
            min_at[found_min++] = static_cast<int>(base + static_cast<std::size_t>(__builtin_ctzll(minima)));
            minima &= minima - 1;
        }
        while (maxima != 0) {
            max_at[found_max++] = static_cast<int>(base + static_cast<std::size_t>(__builtin_ctzll(maxima)));
            maxima &= maxima - 1;
        }
        fell = falls >> 63;
        rose = rises >> 63;
    }
    mins = found_min;
    maxs = found_max;
    if (equals != 0) equal = true;
    if constexpr (Crossings) crossings += changes;
}

// The sign changes between samples i - 1 and i of block k that its inner
// scan does not count: i = begin and i = end - 1 (those with i >= 1, once).
inline long long edge_crossings(const double *z, Block k) noexcept {
    auto change = [z](int i) { return static_cast<long long>((z[i - 1] < 0.0) != (z[i] < 0.0)); };
    long long c = 0;
    if (k.begin >= 1) c += change(k.begin);
    const int last = k.end - 1;
    if (last >= 1 && last != k.begin) c += change(last);
    return c;
}

// The tests of `extr` on one sample between its neighbours.
inline bool is_minimum(const double *z, int i) noexcept { return z[i] <= z[i - 1] && z[i] <= z[i + 1]; }
inline bool is_maximum(const double *z, int i) noexcept { return z[i] >= z[i - 1] && z[i] >= z[i + 1]; }

// The lists of a record and their samples, for collapse_runs.
template <class Instants>
class RealLists {
public:
    RealLists(Instants t, const double *z, extr_record &record, ExtremaSamples &at) noexcept
        : t_(t), z_(z), r_(record), at_(at) {}

    int count(int kind) const noexcept { return kind == kRunMinima ? at_.mins : at_.maxs; }
    int sample(int kind, int j) const noexcept { return samples(kind)[j]; }
    double value(int i) const noexcept { return z_[i]; }
    void move(int kind, int from, int to) noexcept {
        times(kind)[to] = times(kind)[from];
        values(kind)[to] = values(kind)[from];
        samples(kind)[to] = samples(kind)[from];
    }
    void put(int kind, int to, int i) noexcept {
        times(kind)[to] = t_[i];
        values(kind)[to] = z_[i];
        samples(kind)[to] = i;
    }
    void set_count(int kind, int count) noexcept {
        if (kind == kRunMinima)
            r_.min_count = at_.mins = count;
        else
            r_.max_count = at_.maxs = count;
    }

private:
    int *samples(int kind) const noexcept { return kind == kRunMinima ? at_.min_at : at_.max_at; }
    double *times(int kind) const noexcept { return (kind == kRunMinima ? r_.min_time : r_.max_time) + 2; }
    double *values(int kind) const noexcept { return (kind == kRunMinima ? r_.min_value : r_.max_value) + 2; }

    Instants t_;
    const double *z_;
    extr_record &r_;
    ExtremaSamples &at_;
};

// The samples on the edges of block b that have both neighbours: its
// first (for every block but the first) and its last (for every block but
// the last, and when it is not also the first).
inline int left_edge(Block k, int n) noexcept { return k.begin >= 1 && k.begin <= n - 2 ? k.begin : -1; }
inline int right_edge(Block k, int n) noexcept {
    const int i = k.end - 1;
    return i > k.begin && i >= 1 && i <= n - 2 ? i : -1;
}

// The knots of one kind that sit on samples: the listed extrema, S slots in
// after the mirror extension put S knots in front of them.
SampledKnots sampled(const int *at, int found, int knots) noexcept {
    const int extended = knots - found;
    if (found < 1 || extended < 0 || extended % 2 != 0) return SampledKnots{};
    return SampledKnots{at, 0, extended / 2, found};
}

void interpolate_both(const double *t, int n, const extr_record &r, local_mean_record &w, SplineEnds ends) noexcept {
    if (ends == SplineEnds::not_a_knot) {
        shaped_envelope(SplineKind::not_a_knot, r.max_time, r.max_value, usable_knots(r, r.max_count), t, n, w.upper,
                        w.spline_d2, w.spline_sweep);
        shaped_envelope(SplineKind::not_a_knot, r.min_time, r.min_value, usable_knots(r, r.min_count), t, n, w.lower,
                        w.spline_d2, w.spline_sweep);
        return;
    }
    envelope(w.upper, r.max_time, r.max_value, usable_knots(r, r.max_count), t, n, w.spline_d2, w.spline_sweep);
    envelope(w.lower, r.min_time, r.min_value, usable_knots(r, r.min_count), t, n, w.spline_d2, w.spline_sweep);
}

inline double magnitude(double v) noexcept { return v < 0 ? -v : v; }

// Samples a block's pass takes at a time: both envelopes of a piece fit in
// L1 beside the piece of z they are used on.
constexpr int kPiece = 512;

// Both envelopes of a block, a piece at a time: each filled into its own
// buffer (see EnvelopeFill), then use(base, len, upper, lower) on the piece.
template <class Instants, class Use>
[[gnu::always_inline]] inline void fill_pieces(Instants t, int n, const extr_record &r, const ExtremaSamples &at,
                                               const local_mean_record &w, Block k, Use use,
                                               const KnotGate *gate) noexcept {
    EnvelopeFill<Instants> upper(r.max_time, r.max_value, w.spline_d2, r.max_count, t, n,
                                 sampled(at.max_at, at.maxs, r.max_count));
    EnvelopeFill<Instants> lower(r.min_time, r.min_value, w.lower, r.min_count, t, n,
                                 sampled(at.min_at, at.mins, r.min_count));
    upper.seek(k.begin);
    lower.seek(k.begin);
    if (gate != nullptr) gate->wait(upper.interval(), lower.interval(), k.begin);
    double up[kPiece + kFillSpill], low[kPiece + kFillSpill];
    for (int base = k.begin; base < k.end; base += kPiece) {
        const int len = k.end - base < kPiece ? k.end - base : kPiece;
        upper.fill(base, len, up);
        lower.fill(base, len, low);
        use(base, len, static_cast<const double *>(up), static_cast<const double *>(low));
    }
}

// Mean and amplitude of block k, as `mean_and_amplitude` forms them;
// returns how many samples have |mean| > threshold * |amplitude|.
// Without Amplitude, the mean alone (amplitude is not read, nor the count
// formed: 0).
template <bool Amplitude, class Instants>
[[gnu::always_inline]] inline long long mean_amplitude_pieces(Instants t, int n, const extr_record &knots,
                                                              const ExtremaSamples &at,
                                                              const local_mean_record &workspace, double *mean,
                                                              double *amplitude, double threshold, Block k,
                                                              const KnotGate *gate) noexcept {
    long long outside = 0;
    if constexpr (!Amplitude) {
        fill_pieces(t, n, knots, at, workspace, k, [&](int base, int len, const double *up, const double *low) {
            double *__restrict const m = mean + base;
            for (int j = 0; j < len; ++j) m[j] = (low[j] + up[j]) * 0.5;
        }, gate);
        return 0;
    }
    fill_pieces(t, n, knots, at, workspace, k, [&](int base, int len, const double *up, const double *low) {
        double *__restrict const m = mean + base;
        double *__restrict const a = amplitude + base;
        for (int j = 0; j < len; ++j) {
            m[j] = (low[j] + up[j]) * 0.5;
            a[j] = (up[j] - low[j]) * 0.5;
        }
        long long piece = 0;
        for (int j = 0; j < len; ++j) piece += magnitude(m[j]) > threshold * magnitude(a[j]);
        outside += piece;
    }, gate);
    return outside;
}

// z -= the mean over block k, and the extrema of its inner samples listed
// while each piece is still in L1: a sample's test needs the one after it,
// so the lists lag one sample behind the pieces.
template <class Instants>
[[gnu::always_inline]] inline void subtract_mean_pieces(Instants t, int n, const extr_record &knots,
                                                        const ExtremaSamples &at, const local_mean_record &workspace,
                                                        double *z, Block k, InnerExtrema &inner,
                                                        const KnotGate *gate) noexcept {
    int listed = k.begin + 1;  // the first inner sample not yet tested
    fill_pieces(t, n, knots, at, workspace, k, [&](int base, int len, const double *up, const double *low) {
        double *__restrict const piece = z + base;
        for (int j = 0; j < len; ++j) piece[j] -= (low[j] + up[j]) * 0.5;
        const int ready = base + len - 1;
        inner.scan(z, listed, ready);
        if (ready > listed) listed = ready;
        // The next piece of z is on its way while its envelopes are filled.
        const int next_end = base + len + kPiece < k.end ? base + len + kPiece : k.end;
        for (int i = base + len; i < next_end; i += 8) __builtin_prefetch(z + i, 1);
    }, gate);
}

// The lists of the record and `at` as a block's own, for a signal made one
// block.
void keep_whole(extr_record &record, ExtremaSamples &at, const InnerExtrema &whole) noexcept {
    record.min_count = at.mins = whole.mins;
    record.max_count = at.maxs = whole.maxs;
}

template <class Instants>
void settle_runs(Instants t, const double *z, int n, extr_record &record, ExtremaSamples &at) noexcept {
    RealLists<Instants> lists(t, z, record, at);
    collapse_runs(n, lists);
}

// Block b's extrema into the joined lists, from the offsets place() left in
// its counts: its left edge, its inner samples, its right edge.
template <class Instants>
void join_block(Instants t, const double *z, int n, extr_record &record, ExtremaSamples &at,
                const PassScratch &scratch, InnerValues values, std::size_t b) noexcept {
    const int *const counts = scratch.counts;
    double *const min_time = record.min_time + 2;
    double *const min_value = record.min_value + 2;
    double *const max_time = record.max_time + 2;
    double *const max_value = record.max_value + 2;
    const Block k = block_of(b, n);
    int m = counts[4 * b + 2], x = counts[4 * b + 3];
    auto put = [&](int i, bool is_min, bool is_max) {
        if (is_min) {
            min_time[m] = t[i];
            min_value[m] = z[i];
            at.min_at[m++] = i;
        }
        if (is_max) {
            max_time[x] = t[i];
            max_value[x] = z[i];
            at.max_at[x++] = i;
        }
    };
    const int left = left_edge(k, n), right = right_edge(k, n);
    if (left >= 0) put(left, is_minimum(z, left), is_maximum(z, left));
    const int *const inner_min = scratch.min_at + k.begin;
    const int *const inner_max = scratch.max_at + k.begin;
    if (values.min != nullptr) {
        const double *const inner_min_value = values.min + k.begin;
        const double *const inner_max_value = values.max + k.begin;
        for (int j = 0; j < counts[4 * b]; ++j) {
            const int i = inner_min[j];
            min_time[m] = t[i];
            min_value[m] = inner_min_value[j];
            at.min_at[m++] = i;
        }
        for (int j = 0; j < counts[4 * b + 1]; ++j) {
            const int i = inner_max[j];
            max_time[x] = t[i];
            max_value[x] = inner_max_value[j];
            at.max_at[x++] = i;
        }
    } else {
        for (int j = 0; j < counts[4 * b]; ++j) put(inner_min[j], true, false);
        for (int j = 0; j < counts[4 * b + 1]; ++j) put(inner_max[j], false, true);
    }
    if (right >= 0) put(right, is_minimum(z, right), is_maximum(z, right));
}

}  // namespace

void InnerExtrema::scan(const double *z, int lo, int hi) noexcept {
    if (lo >= hi) return;
    int found_min = 0, found_max = 0;
    if (count_crossings)
        scan_range<true>(z, lo, hi, min_at + mins, max_at + maxs, found_min, found_max, equal, crossings);
    else
        scan_range<false>(z, lo, hi, min_at + mins, max_at + maxs, found_min, found_max, equal, crossings);
    if (min_value != nullptr) {
        for (int j = mins; j < mins + found_min; ++j) min_value[j] = z[min_at[j]];
        for (int j = maxs; j < maxs + found_max; ++j) max_value[j] = z[max_at[j]];
    }
    if (min_time != nullptr) {
        auto instant = [this](int i) { return instants != nullptr ? instants[i] : static_cast<double>(i); };
        for (int j = mins; j < mins + found_min; ++j) min_time[j] = instant(min_at[j]);
        for (int j = maxs; j < maxs + found_max; ++j) max_time[j] = instant(max_at[j]);
    }
    mins += found_min;
    maxs += found_max;
}

EMD_SAMPLE_PASS void copy_block(const double *x, double *z, Block k, InnerExtrema &inner) noexcept {
    for (int i = k.begin; i < k.end; ++i) z[i] = x[i];
    inner.scan_inner(z, k);
}

EMD_SAMPLE_PASS void scan_block(const double *z, Block k, InnerExtrema &inner) noexcept { inner.scan_inner(z, k); }

EMD_SAMPLE_PASS void subtract_block(double *z, const double *m, Block k, InnerExtrema &inner) noexcept {
    for (int i = k.begin; i < k.end; ++i) z[i] -= m[i];
    inner.scan_inner(z, k);
}

EMD_SAMPLE_PASS void subtract_envelopes_block(double *z, const double *upper, const double *lower, Block k,
                                              InnerExtrema &inner) noexcept {
    for (int i = k.begin; i < k.end; ++i) z[i] -= (lower[i] + upper[i]) * 0.5;
    inner.scan_inner(z, k);
}

InnerExtrema ListJoin::whole() const noexcept {
    InnerExtrema whole{at_.min_at, at_.max_at, record_.min_value + 2, record_.max_value + 2};
    whole.count_crossings = crossings_ != nullptr;
    whole.min_time = record_.min_time + 2;
    whole.max_time = record_.max_time + 2;
    if (!scratch_.index_instants) whole.instants = t_;
    return whole;
}

void ListJoin::finish_whole(const InnerExtrema &whole) noexcept {
    keep_whole(record_, at_, whole);
    if (crossings_ != nullptr) *crossings_ = whole.crossings + edge_crossings(z_, Block{0, n_});
    if (!whole.equal && n_ >= 3) return;
    if (scratch_.index_instants)
        settle_runs(IndexInstants{}, z_, n_, record_, at_);
    else
        settle_runs(t_, z_, n_, record_, at_);
}

InnerExtrema ListJoin::block(std::size_t b) const noexcept {
    const Block k = block_of(b, n_);
    InnerExtrema inner{scratch_.min_at + k.begin, scratch_.max_at + k.begin,
                       values_.min != nullptr ? values_.min + k.begin : nullptr,
                       values_.max != nullptr ? values_.max + k.begin : nullptr};
    inner.count_crossings = crossings_ != nullptr;
    return inner;
}

void ListJoin::kept(std::size_t b, const InnerExtrema &inner) noexcept {
    const Block k = block_of(b, n_);
    int *const counts = scratch_.counts;
    counts[4 * b] = inner.mins;
    counts[4 * b + 1] = inner.maxs;
    // Until place() puts the offsets there.
    counts[4 * b + 2] = inner.equal || k.end - k.begin < 3;
    if (crossings_ != nullptr) scratch_.crossings[b] = static_cast<int>(inner.crossings);
}

void ListJoin::place(std::size_t blocks) noexcept {
    int *const counts = scratch_.counts;
    const double *const z = z_;
    int mins = 0, maxs = 0;
    long long crossings = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        const Block k = block_of(b, n_);
        if (crossings_ != nullptr) crossings += scratch_.crossings[b] + edge_crossings(z, k);
        const int block_mins = counts[4 * b], block_maxs = counts[4 * b + 1];
        if (counts[4 * b + 2] != 0 || (k.begin >= 1 && z[k.begin] == z[k.begin - 1])) equal_ = true;
        counts[4 * b + 2] = mins;
        counts[4 * b + 3] = maxs;
        for (const int i : {left_edge(k, n_), right_edge(k, n_)}) {
            if (i < 0) continue;
            mins += is_minimum(z, i);
            maxs += is_maximum(z, i);
        }
        mins += block_mins;
        maxs += block_maxs;
    }
    record_.min_count = at_.mins = mins;
    record_.max_count = at_.maxs = maxs;
    if (crossings_ != nullptr) *crossings_ = crossings;
}

void ListJoin::join(std::size_t b) noexcept {
    if (scratch_.index_instants)
        join_block(IndexInstants{}, z_, n_, record_, at_, scratch_, values_, b);
    else
        join_block(t_, z_, n_, record_, at_, scratch_, values_, b);
}

void ListJoin::finish() noexcept {
    // Runs may cross blocks: they are settled on the joined lists. A signal
    // without two equal neighbours has none.
    if (!equal_) return;
    if (scratch_.index_instants)
        settle_runs(IndexInstants{}, z_, n_, record_, at_);
    else
        settle_runs(t_, z_, n_, record_, at_);
}

void solve_both(const extr_record &r, local_mean_record &w, SplineEnds ends) noexcept {
    if (ends == SplineEnds::not_a_knot) {
        spline_second_derivatives_pair_not_a_knot(r.max_time, r.max_value, r.max_count, w.spline_d2,
                                                  w.spline_sweep, r.min_time, r.min_value, r.min_count, w.lower,
                                                  w.upper);
        return;
    }
    spline_second_derivatives_pair(r.max_time, r.max_value, r.max_count, w.spline_d2, w.spline_sweep, r.min_time,
                                   r.min_value, r.min_count, w.lower, w.upper);
}

long long mean_amplitude_unsolved(const double *t, int n, const extr_record &knots, local_mean_record &workspace,
                                  double *mean, double *amplitude, double threshold, SplineEnds ends) noexcept {
    interpolate_both(t, n, knots, workspace, ends);
    const double *const upper = workspace.upper;
    const double *const lower = workspace.lower;
    for (int i = 0; i < n; ++i) mean[i] = (lower[i] + upper[i]) * 0.5;
    if (amplitude == nullptr) return 0;
    for (int i = 0; i < n; ++i) amplitude[i] = (upper[i] - lower[i]) * 0.5;
    long long outside = 0;
    for (int i = 0; i < n; ++i) outside += magnitude(mean[i]) > threshold * magnitude(amplitude[i]);
    return outside;
}

void subtract_mean_unsolved(const double *t, int n, const extr_record &knots, local_mean_record &workspace,
                            double *z, SplineEnds ends) noexcept {
    interpolate_both(t, n, knots, workspace, ends);
    const double *const upper = workspace.upper;
    const double *const lower = workspace.lower;
    for (int i = 0; i < n; ++i) z[i] -= (lower[i] + upper[i]) * 0.5;
}

EMD_SAMPLE_PASS long long mean_amplitude_block(const double *t, bool index_instants, int n,
                                               const extr_record &knots, const ExtremaSamples &at,
                                               const local_mean_record &workspace, double *mean, double *amplitude,
                                               double threshold, Block k, const KnotGate *gate) noexcept {
    if (amplitude == nullptr) {
        if (index_instants)
            return mean_amplitude_pieces<false>(IndexInstants{}, n, knots, at, workspace, mean, amplitude, threshold,
                                                k, gate);
        return mean_amplitude_pieces<false>(t, n, knots, at, workspace, mean, amplitude, threshold, k, gate);
    }
    if (index_instants)
        return mean_amplitude_pieces<true>(IndexInstants{}, n, knots, at, workspace, mean, amplitude, threshold, k,
                                           gate);
    return mean_amplitude_pieces<true>(t, n, knots, at, workspace, mean, amplitude, threshold, k, gate);
}

EMD_SAMPLE_PASS void subtract_mean_block(const double *t, bool index_instants, int n, const extr_record &knots,
                                         const ExtremaSamples &at, const local_mean_record &workspace, double *z,
                                         Block k, InnerExtrema &inner, const KnotGate *gate) noexcept {
    if (index_instants)
        subtract_mean_pieces(IndexInstants{}, n, knots, at, workspace, z, k, inner, gate);
    else
        subtract_mean_pieces(t, n, knots, at, workspace, z, k, inner, gate);
}

}  // namespace emd::detail
