// Mirror extension of the directional extrema past both ends of the signal.
//
// At each end let E be the extremum nearest to it and O the nearest one of
// the other kind. When the end sample's projection lies strictly beyond
// O's in the direction of E, the d extrema of each kind nearest to the end
// are reflected, about E itself (which is then not repeated) or about the
// end instant when the reflection about E of O's d-th extremum would still
// fall strictly inside the signal; otherwise the end sample becomes an
// extremum of O's kind and everything is reflected about the end instant.
// A reflected entry keeps its complex value; only its time is mirrored.
#include "core/complex/complex_core.h"
#include "emd_core.h"

namespace emd::detail {
namespace {

// The arrays of one kind of extremum and its number of real extrema.
struct Kind {
    int *index;
    double *time;
    double *re;
    double *im;
    int count;
};

Kind minima(extr_record *r) noexcept { return Kind{r->min_index, r->min_time, r->min_re, r->min_im, r->min_count}; }
Kind maxima(extr_record *r) noexcept { return Kind{r->max_index, r->max_time, r->max_re, r->max_im, r->max_count}; }

void mirror(const Kind &k, int to, int from, double centre) noexcept {
    k.time[to] = 2 * centre - k.time[from];
    k.re[to] = k.re[from];
    k.im[to] = k.im[from];
}

void put_end_sample(const Kind &k, int to, double t, emd_complex z) noexcept {
    k.time[to] = t;
    k.re[to] = z.re;
    k.im[to] = z.im;
}

enum class Reflect {
    about_end_instant,  // both kinds mirrored about the end instant
    about_extremum,     // mirrored about E, E itself not repeated
    end_sample_joins,   // the end sample becomes an extremum of O's kind
};

// The case one end takes, and whether the lists hold every real extremum
// it reads. Real extremum j of a kind sits at `base` + j (base 2 before the
// realignment); `from_end` counts real extrema from the end of the list.
struct EndPlan {
    bool nearest_is_max;
    Reflect reflect;
};

// Real extremum j counted from the front (or, at the far end, from the back).
struct Reader {
    const Kind &kind;
    int base;
    bool from_back;
    int slot(int j) const noexcept { return from_back ? base + kind.count - 1 - j : base + j; }
};

// Decide one end from the real extrema only. False when the lists lack an
// extremum the decision or the chosen case reads.
bool plan_end(const Kind &mins, const Kind &maxs, int base, int d, bool at_back, const double *t,
              const emd_complex *z, int n, Direction direction, EndPlan *plan) noexcept {
    if (mins.count < 1 || maxs.count < 1) return false;
    const Reader rmin{mins, base, at_back};
    const Reader rmax{maxs, base, at_back};
    // Ties go to the minimum at the front and to the maximum at the back.
    const bool nearest_is_max = at_back ? !(mins.time[rmin.slot(0)] > maxs.time[rmax.slot(0)])
                                        : mins.time[rmin.slot(0)] > maxs.time[rmax.slot(0)];
    const Reader &near = nearest_is_max ? rmax : rmin;
    const Reader &other = nearest_is_max ? rmin : rmax;
    const int end = at_back ? n - 1 : 0;
    const double p_end = direction.project(z[end]);
    const double q = direction.project(z[other.kind.index[other.slot(0)]]);
    const bool beyond = nearest_is_max ? p_end > q : q > p_end;
    Reflect reflect = Reflect::end_sample_joins;
    if (beyond) {
        if (other.kind.count < d) return false;
        const double reach = 2 * near.kind.time[near.slot(0)] - other.kind.time[other.slot(d - 1)];
        const bool inside = at_back ? t[end] > reach : reach > t[end];
        reflect = inside ? Reflect::about_end_instant : Reflect::about_extremum;
    }
    const int near_needs = reflect == Reflect::about_extremum ? d + 1 : d;
    const int other_needs = reflect == Reflect::end_sample_joins ? d - 1 : d;
    if (near.kind.count < near_needs || other.kind.count < other_needs) return false;
    plan->nearest_is_max = nearest_is_max;
    plan->reflect = reflect;
    return true;
}

// Slots 0 .. d - 1 of both kinds; the real extrema sit from slot d.
void extend_front(const Kind &mins, const Kind &maxs, int d, const EndPlan &plan, const double *t,
                  const emd_complex *z) noexcept {
    const Kind &near = plan.nearest_is_max ? maxs : mins;
    const Kind &other = plan.nearest_is_max ? mins : maxs;
    switch (plan.reflect) {
    case Reflect::about_end_instant:
        for (int k = 0; k < d; ++k) {
            mirror(maxs, k, 2 * d - 1 - k, t[0]);
            mirror(mins, k, 2 * d - 1 - k, t[0]);
        }
        break;
    case Reflect::about_extremum: {
        const double centre = near.time[d];
        for (int k = 0; k < d; ++k) {
            mirror(near, k, 2 * d - k, centre);
            mirror(other, k, 2 * d - 1 - k, centre);
        }
        break;
    }
    case Reflect::end_sample_joins:
        for (int k = 0; k < d; ++k) mirror(near, k, 2 * d - 1 - k, t[0]);
        for (int k = 0; k < d - 1; ++k) mirror(other, k, 2 * d - 2 - k, t[0]);
        put_end_sample(other, d - 1, t[0], z[0]);
        break;
    }
}

// The d slots after the last real extremum of each kind.
void extend_back(const Kind &mins, const Kind &maxs, int d, const EndPlan &plan, const double *t,
                 const emd_complex *z, int n) noexcept {
    const Kind &near = plan.nearest_is_max ? maxs : mins;
    const Kind &other = plan.nearest_is_max ? mins : maxs;
    const int last_near = near.count + d - 1;
    const int last_other = other.count + d - 1;
    const double t_end = t[n - 1];
    switch (plan.reflect) {
    case Reflect::about_end_instant:
        for (int k = 0; k < d; ++k) {
            mirror(near, last_near + 1 + k, last_near - k, t_end);
            mirror(other, last_other + 1 + k, last_other - k, t_end);
        }
        break;
    case Reflect::about_extremum: {
        const double centre = near.time[last_near];
        for (int k = 0; k < d; ++k) {
            mirror(other, last_other + 1 + k, last_other - k, centre);
            mirror(near, last_near + 1 + k, last_near - 1 - k, centre);
        }
        break;
    }
    case Reflect::end_sample_joins:
        for (int k = 0; k < d; ++k) mirror(near, last_near + 1 + k, last_near - k, t_end);
        put_end_sample(other, last_other + 1, t_end, z[n - 1]);
        for (int k = 0; k < d - 1; ++k) mirror(other, last_other + 2 + k, last_other - k, t_end);
        break;
    }
}

// Real extremum j moves from slot 2 + j to slot d + j.
void realign(const Kind &k, int d) noexcept {
    for (int j = 0; j < k.count; ++j) {
        k.index[d + j] = k.index[2 + j];
        k.time[d + j] = k.time[2 + j];
        k.re[d + j] = k.re[2 + j];
        k.im[d + j] = k.im[2 + j];
    }
}

}  // namespace

bool extend_complex_extrema(const double *t, const emd_complex *z, Direction direction, int n,
                            extr_record *record) noexcept {
    const Kind mins = minima(record);
    const Kind maxs = maxima(record);
    int d = 2;
    while (mins.count < d + 1 && maxs.count < d + 1) --d;
    if (d < 1) return false;

    // Both ends are decided before anything moves: every test reads real
    // extrema only, which the front extension never overwrites.
    EndPlan front{};
    EndPlan back{};
    if (!plan_end(mins, maxs, 2, d, false, t, z, n, direction, &front)) return false;
    if (!plan_end(mins, maxs, 2, d, true, t, z, n, direction, &back)) return false;

    if (d < 2) {
        realign(maxs, d);
        realign(mins, d);
    }
    extend_front(mins, maxs, d, front, t, z);
    extend_back(mins, maxs, d, back, t, z, n);
    record->min_count += 2 * d;
    record->max_count += 2 * d;
    return true;
}

}  // namespace emd::detail

extern "C" {

// t, z: the n instants and samples; phi: the direction given to c_extr;
// record: as c_extr left it for phi. On exit each kind holds d mirrored
// entries in slots 0 .. d - 1, its real extrema from slot d, d mirrored
// entries after them, and its count has grown by 2d (d = 2, or 1 when the
// longer list holds 2). The index arrays are moved with the real extrema
// and get nothing for the added entries. When an end would need an
// extremum that a list does not have (one kind absent, say, or a list too
// short for the reflection its end takes), nothing is read outside the real
// extrema and the record is left exactly as c_extr left it: counts
// unchanged, real extrema from slot 2.
EMD_API void c_boundary_conditions(const double *t, const emd_complex *z, double phi, int n,
                                   extr_record *record) noexcept {
    emd::detail::extend_complex_extrema(t, z, emd::detail::Direction::of(phi), n, record);
}

}  // extern "C"
