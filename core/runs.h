// Runs of equal samples in the extrema lists. The scans test each sample
// against its neighbours only, so a run of equal values (silence, zero
// padding, clipping) comes out of them as a crowd of entries, or as none.
// collapse_runs turns each run into what it is for the envelopes:
//   - a run i0..i1 (i1 > i0) inside the signal (i0 >= 1, i1 <= n - 2)
//     above both neighbours is one maximum at (i0 + i1) / 2, below both one
//     minimum there; any other run inside (a step, a NaN beside it) is no
//     extremum;
//   - a run touching an end is no extremum: the end extension works from
//     the extrema inside.
// A sample in no run keeps the scan's verdict, so a run-free signal keeps
// its lists exactly; it costs one look at the neighbours of each listed
// extremum.
#ifndef EMD_CORE_RUNS_H
#define EMD_CORE_RUNS_H

#include <initializer_list>

namespace emd::detail {

enum RunKind { kRunMinima = 0, kRunMaxima = 1 };

// Lists is the face of one record's two lists, entries j = 0 .. count - 1
// of each kind sorted by sample:
//   int count(int kind) const; int sample(int kind, int j) const;
//   double value(int i) const;              the signal (or projection) at sample i
//   void move(int kind, int from, int to);  entry `from` into entry `to` (to < from)
//   void put(int kind, int to, int i);      entry `to` becomes sample i
//   void set_count(int kind, int count);
// The lists must be the scans' non-strict ones (b <= a && b <= c for a
// minimum): a run that is one extremum then always has an entry of that
// kind, at its first sample, so the lists never grow.
template <class Lists>
bool lists_touch_a_run(const Lists &lists) noexcept {
    for (int kind : {kRunMinima, kRunMaxima}) {
        const int count = lists.count(kind);
        for (int j = 0; j < count; ++j) {
            const int i = lists.sample(kind, j);
            const double v = lists.value(i);
            if (v == lists.value(i - 1) || v == lists.value(i + 1)) return true;
        }
    }
    return false;
}

template <class Lists>
void collapse_runs(int n, Lists &lists) noexcept {
    if (!lists_touch_a_run(lists)) return;
    const int count[2] = {lists.count(kRunMinima), lists.count(kRunMaxima)};
    int read[2] = {0, 0};
    int write[2] = {0, 0};
    while (read[0] < count[0] || read[1] < count[1]) {
        // The next entry in sample order, of either kind.
        const int kind = read[1] >= count[1] ||
                                 (read[0] < count[0] && lists.sample(0, read[0]) <= lists.sample(1, read[1]))
                             ? 0
                             : 1;
        const int i = lists.sample(kind, read[kind]);
        const double v = lists.value(i);
        if (!(v == lists.value(i - 1) || v == lists.value(i + 1))) {
            if (write[kind] != read[kind]) lists.move(kind, read[kind], write[kind]);
            ++write[kind];
            ++read[kind];
            continue;
        }
        // The first listed sample of a run: every entry before it is done.
        int lo = i, hi = i;
        while (lo > 0 && lists.value(lo - 1) == v) --lo;
        while (hi < n - 1 && lists.value(hi + 1) == v) ++hi;
        for (int k : {0, 1})
            while (read[k] < count[k] && lists.sample(k, read[k]) <= hi) ++read[k];
        if (lo < 1 || hi > n - 2) continue;
        const double before = lists.value(lo - 1), after = lists.value(hi + 1);
        const int found = v > before && v > after ? kRunMaxima : v < before && v < after ? kRunMinima : -1;
        // Defensive: an entry is only written over one already read.
        if (found >= 0 && write[found] < read[found]) lists.put(found, write[found]++, lo + (hi - lo) / 2);
    }
    lists.set_count(kRunMinima, write[0]);
    lists.set_count(kRunMaxima, write[1]);
}

// The same lists in one pass over the samples, for the exported finders:
// emit(kind, i) for each extremum in sample order, value(i) asked once per
// sample. A sample in no run is a minimum when it is at most both
// neighbours, a maximum when at least both (comparisons with a NaN are
// false).
template <class Value, class Emit>
void list_extrema_with_runs(int n, Value value, Emit emit) noexcept {
    if (n < 3) return;
    double before = 0.0;  // the value of the run before, when first >= 1
    double v = value(0);
    for (int first = 0; first < n;) {
        int last = first;
        double after = 0.0;
        bool inside = false;  // the run ends before the last sample
        while (last + 1 < n) {
            after = value(last + 1);
            if (!(after == v)) {
                inside = true;
                break;
            }
            ++last;
        }
        if (first >= 1 && inside) {
            if (last > first) {
                const int mid = first + (last - first) / 2;
                if (v > before && v > after) emit(kRunMaxima, mid);
                if (v < before && v < after) emit(kRunMinima, mid);
            } else {
                if (v <= before && v <= after) emit(kRunMinima, first);
                if (v >= before && v >= after) emit(kRunMaxima, first);
            }
        }
        before = v;
        v = after;
        first = last + 1;
    }
}

}  // namespace emd::detail

#endif  // EMD_CORE_RUNS_H
