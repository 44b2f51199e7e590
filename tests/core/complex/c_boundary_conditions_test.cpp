// The complex mirror extension: the worked examples, the refusals of lists
// too short for their case, and a slow literal oracle on quantized signals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "complex_records.h"
#include "emd_c.h"

namespace {

using emd_test::ComplexExtrema;

// An extended entry: its instant and the sample its complex value came from.
struct Entry {
    double time;
    int sample;
};

// Projection on phi = 0 is the real part; sample i carries the imaginary
// part 1000 + i, which names the source of every extended entry.
struct ExtensionCase {
    const char *name;
    std::vector<double> values;
    std::vector<Entry> minima;
    std::vector<Entry> maxima;
};

std::vector<emd_complex> tagged(const std::vector<double> &values) {
    std::vector<emd_complex> z;
    for (std::size_t i = 0; i < values.size(); ++i) z.push_back(emd_complex{values[i], 1000.0 + double(i)});
    return z;
}

class Extension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(Extension, MirrorsAsWorkedOut) {
    const ExtensionCase &c = GetParam();
    const int n = static_cast<int>(c.values.size());
    const auto z = tagged(c.values);
    const auto t = emd_test::instants(n);
    ComplexExtrema ex(n + 4);
    c_extr(t.data(), z.data(), 0.0, n, &ex.r);
    std::vector<int> real_min(ex.r.min_index + 2, ex.r.min_index + 2 + ex.r.min_count);
    std::vector<int> real_max(ex.r.max_index + 2, ex.r.max_index + 2 + ex.r.max_count);
    c_boundary_conditions(t.data(), z.data(), 0.0, n, &ex.r);

    auto check = [&](const std::vector<Entry> &expected, int count, const double *time, const double *re,
                     const double *im, const int *index, const std::vector<int> &real, const char *kind) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(count, static_cast<int>(expected.size()));
        for (int s = 0; s < count; ++s) {
            EXPECT_EQ(time[s], expected[s].time) << "slot " << s;
            EXPECT_EQ(re[s], c.values[expected[s].sample]) << "slot " << s;
            EXPECT_EQ(im[s], 1000.0 + expected[s].sample) << "slot " << s;
        }
        // d is 2 unless the longer list held 2 real extrema.
        const int d = (count - static_cast<int>(real.size())) / 2;
        for (std::size_t j = 0; j < real.size(); ++j) EXPECT_EQ(index[d + j], real[j]);
    };
    check(c.minima, ex.r.min_count, ex.r.min_time, ex.r.min_re, ex.r.min_im, ex.r.min_index, real_min, "minima");
    check(c.maxima, ex.r.max_count, ex.r.max_time, ex.r.max_re, ex.r.max_im, ex.r.max_index, real_max, "maxima");
}

INSTANTIATE_TEST_SUITE_P(
    Table, Extension,
    ::testing::Values(
        // Maxima 2, 6, 10, minima 4, 8, 12: the first extremum is a maximum and
        // 2*2 - 8 < 0, so the front reflects about the maximum at 2; the back,
        // last a minimum with 13 <= 2*12 - 6, about the minimum at 12.
        ExtensionCase{"about_extrema",
                      {0.5, 0.8, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0, -1, -0.5},
                      {{-4, 8}, {0, 4}, {4, 4}, {8, 8}, {12, 12}, {16, 8}, {20, 4}},
                      {{-6, 10}, {-2, 6}, {2, 2}, {6, 6}, {10, 10}, {14, 10}, {18, 6}}},
        // Maxima 5, 7, 9, minima 6, 8, 10: 2*5 - 8 > 0, so the front reflects
        // about t[0].
        ExtensionCase{"front_about_first_instant",
                      {0, .1, .2, .3, .4, 1, -1, 1, -1, 1, -1, -0.5, 0},
                      {{-8, 8}, {-6, 6}, {6, 6}, {8, 8}, {10, 10}, {12, 8}, {14, 6}},
                      {{-7, 7}, {-5, 5}, {5, 5}, {7, 7}, {9, 9}, {11, 9}, {13, 7}}},
        // The same with the first sample level with the first minimum: it
        // becomes a minimum itself.
        ExtensionCase{"first_sample_becomes_minimum",
                      {-1, .1, .2, .3, .4, 1, -1, 1, -1, 1, -1, -0.5, 0},
                      {{-6, 6}, {0, 0}, {6, 6}, {8, 8}, {10, 10}, {12, 8}, {14, 6}},
                      {{-7, 7}, {-5, 5}, {5, 5}, {7, 7}, {9, 9}, {11, 9}, {13, 7}}},
        ExtensionCase{"first_sample_becomes_maximum",
                      {2, -1, 1, -1, 1, -1, 1, 0, -2},
                      {{-3, 3}, {-1, 1}, {1, 1}, {3, 3}, {5, 5}, {8, 8}, {11, 5}},
                      {{-2, 2}, {0, 0}, {2, 2}, {4, 4}, {6, 6}, {10, 6}, {12, 4}}},
        // The last sample below the last minimum becomes a minimum.
        ExtensionCase{"last_sample_becomes_minimum",
                      {0, -1, 1, -1, 1, -1, 1, 0.5, -2},
                      {{-3, 5}, {-1, 3}, {1, 1}, {3, 3}, {5, 5}, {8, 8}, {11, 5}},
                      {{-2, 4}, {0, 2}, {2, 2}, {4, 4}, {6, 6}, {10, 6}, {12, 4}}},
        // 11 > 2*6 - 3: the back reflects about the last instant.
        ExtensionCase{"back_about_last_instant",
                      {0, -1, 1, -1, 1, -1, 1, .9, .8, .7, .6, .5},
                      {{-3, 5}, {-1, 3}, {1, 1}, {3, 3}, {5, 5}, {17, 5}, {19, 3}},
                      {{-2, 4}, {0, 2}, {2, 2}, {4, 4}, {6, 6}, {16, 6}, {18, 4}}},
        // Two minima and one maximum: depth 1, the real entries move to slot 1.
        ExtensionCase{"depth_one", {0, -1, 1, -1, 0}, {{-1, 3}, {1, 1}, {3, 3}, {5, 1}}, {{0, 2}, {2, 2}, {4, 2}}}),
    [](const auto &p) { return std::string(p.param.name); });

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// NaNs leave lists too short for the case their end takes: the record
// comes back exactly as c_extr left it.
struct RefusalCase {
    const char *name;
    std::vector<double> values;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, LeavesTheRecordAsFound) {
    const RefusalCase &c = GetParam();
    const int n = static_cast<int>(c.values.size());
    const auto z = tagged(c.values);
    const auto t = emd_test::instants(n);
    ComplexExtrema ex(n + 4);
    c_extr(t.data(), z.data(), 0.0, n, &ex.r);
    ASSERT_GE(ex.r.min_count + ex.r.max_count, 3);
    const extr_record before = ex.r;
    std::vector<double> times(ex.r.max_time, ex.r.max_time + n + 4);
    c_boundary_conditions(t.data(), z.data(), 0.0, n, &ex.r);
    EXPECT_EQ(ex.r.min_count, before.min_count);
    EXPECT_EQ(ex.r.max_count, before.max_count);
    EXPECT_EQ(std::vector<double>(ex.r.max_time, ex.r.max_time + n + 4), times);
}

INSTANTIATE_TEST_SUITE_P(Table, Refusal,
                         ::testing::Values(
                             // Three maxima between NaNs, no minimum at all.
                             RefusalCase{"no_minimum", {0, 1, .5, kNaN, .5, 1, .5, kNaN, .5, 1, 0}},
                             // One minimum where the front reflection needs two.
                             RefusalCase{"one_minimum", {0, 1, .5, kNaN, .5, 1, -1, 1, 0}},
                             // One maximum where the front reflection needs two.
                             RefusalCase{"one_maximum", {0, -1, -.5, kNaN, -.5, -1, 1, -1, 0}},
                             // The front takes the first sample and is served; the
                             // back would need a maximum before the only one.
                             RefusalCase{"short_at_the_back", {2, -1, 0, kNaN, 0, -1, 1, -1, 0}}),
                         [](const auto &p) { return std::string(p.param.name); });

// ---- The oracle --------------------------------------------------------

// A literal reading of the extension rules, slow and obvious, that notes
// every read of a slot holding no real extremum of this call.
class Literal {
public:
    struct Kind {
        std::vector<int> index;
        std::vector<double> time, re, im;
        int count = 0;
    };
    Kind mn, mx;
    bool stray = false;

    Literal(const extr_record &r, int size) {
        mn = take(r.min_index, r.min_time, r.min_re, r.min_im, r.min_count, size);
        mx = take(r.max_index, r.max_time, r.max_re, r.max_im, r.max_count, size);
    }

    void run(const double *t, const emd_complex *z, double phi, int n) {
        d_ = 2;
        while (mn.count < d_ + 1 && mx.count < d_ + 1) --d_;
        const int d = d_;
        if (d < 2) {
            for (Kind *k : {&mx, &mn})
                for (int j = 0; j < k->count; ++j) {
                    k->index[d + j] = k->index[2 + j];
                    k->time[d + j] = k->time[2 + j];
                    k->re[d + j] = k->re[2 + j];
                    k->im[d + j] = k->im[2 + j];
                }
        }
        auto proj = [&](emd_complex v) { return crealeiphi(phi, v); };
        const double t0 = t[0], tn = t[n - 1];
        const double p0 = proj(z[0]);
        if (T(mn, d) > T(mx, d)) {
            const double q = proj(z[I(mn, d)]);
            if (p0 > q && 2 * T(mx, d) - T(mn, 2 * d - 1) > t0) {
                for (int k = 0; k < d; ++k) mirror(mx, k, 2 * d - 1 - k, t0), mirror(mn, k, 2 * d - 1 - k, t0);
            } else if (p0 > q) {
                const double c = T(mx, d);
                for (int k = 0; k < d; ++k) mirror(mx, k, 2 * d - k, c), mirror(mn, k, 2 * d - 1 - k, c);
            } else {
                for (int k = 0; k < d; ++k) mirror(mx, k, 2 * d - 1 - k, t0);
                for (int k = 0; k < d - 1; ++k) mirror(mn, k, 2 * d - 2 - k, t0);
                put(mn, d - 1, t0, z[0]);
            }
        } else {
            const double q = proj(z[I(mx, d)]);
            if (q > p0 && 2 * T(mn, d) - T(mx, 2 * d - 1) > t0) {
                for (int k = 0; k < d; ++k) mirror(mx, k, 2 * d - 1 - k, t0), mirror(mn, k, 2 * d - 1 - k, t0);
            } else if (q > p0) {
                const double c = T(mn, d);
                for (int k = 0; k < d; ++k) mirror(mx, k, 2 * d - 1 - k, c), mirror(mn, k, 2 * d - k, c);
            } else {
                for (int k = 0; k < d; ++k) mirror(mn, k, 2 * d - 1 - k, t0);
                for (int k = 0; k < d - 1; ++k) mirror(mx, k, 2 * d - 2 - k, t0);
                put(mx, d - 1, t0, z[0]);
            }
        }
        const int Lm = mn.count + d - 1, LM = mx.count + d - 1;
        const double pe = proj(z[n - 1]);
        if (T(mn, Lm) > T(mx, LM)) {
            const double q = proj(z[I(mx, LM)]);
            if (q > pe && tn > 2 * T(mn, Lm) - T(mx, LM - d + 1)) {
                for (int k = 0; k < d; ++k) mirror(mx, LM + 1 + k, LM - k, tn), mirror(mn, Lm + 1 + k, Lm - k, tn);
            } else if (q > pe) {
                const double c = T(mn, Lm);
                for (int k = 0; k < d; ++k) mirror(mx, LM + 1 + k, LM - k, c), mirror(mn, Lm + 1 + k, Lm - 1 - k, c);
            } else {
                for (int k = 0; k < d; ++k) mirror(mn, Lm + 1 + k, Lm - k, tn);
                put(mx, LM + 1, tn, z[n - 1]);
                for (int k = 0; k < d - 1; ++k) mirror(mx, LM + 2 + k, LM - k, tn);
            }
        } else {
            const double q = proj(z[I(mn, Lm)]);
            if (pe > q && tn > 2 * T(mx, LM) - T(mn, Lm - d + 1)) {
                for (int k = 0; k < d; ++k) mirror(mx, LM + 1 + k, LM - k, tn), mirror(mn, Lm + 1 + k, Lm - k, tn);
            } else if (pe > q) {
                const double c = T(mx, LM);
                for (int k = 0; k < d; ++k) mirror(mx, LM + 1 + k, LM - 1 - k, c), mirror(mn, Lm + 1 + k, Lm - k, c);
            } else {
                for (int k = 0; k < d; ++k) mirror(mx, LM + 1 + k, LM - k, tn);
                put(mn, Lm + 1, tn, z[n - 1]);
                for (int k = 0; k < d - 1; ++k) mirror(mn, Lm + 2 + k, Lm - k, tn);
            }
        }
        mn.count += 2 * d;
        mx.count += 2 * d;
    }

private:
    int d_ = 2;

    static Kind take(const int *index, const double *time, const double *re, const double *im, int count, int size) {
        Kind k;
        k.index.assign(index, index + size);
        k.time.assign(time, time + size);
        k.re.assign(re, re + size);
        k.im.assign(im, im + size);
        k.count = count;
        return k;
    }
    // Real extrema sit at d .. d + count - 1 once realigned.
    int slot(Kind &k, int pos) {
        if (pos < d_ || pos >= d_ + k.count) stray = true;
        return pos < 0 || pos >= static_cast<int>(k.time.size()) ? 0 : pos;
    }
    double T(Kind &k, int pos) { return k.time[slot(k, pos)]; }
    int I(Kind &k, int pos) { return k.index[slot(k, pos)]; }
    void mirror(Kind &k, int to, int from, double c) {
        const int s = slot(k, from);
        if (to < 0 || to >= static_cast<int>(k.time.size())) {
            stray = true;
            return;
        }
        k.time[to] = 2 * c - k.time[s];
        k.re[to] = k.re[s];
        k.im[to] = k.im[s];
    }
    void put(Kind &k, int to, double t, emd_complex v) {
        k.time[to] = t;
        k.re[to] = v.re;
        k.im[to] = v.im;
    }
};

TEST(ExtensionOracle, AgreesWithTheLiteralRulesOrRefusesWhereTheyReadNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    emd_test::Lcg rng(8);
    int extended = 0, refused = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const int n = 3 + rng.below(22);
        std::vector<emd_complex> z(static_cast<std::size_t>(n));
        for (auto &s : z) s = emd_complex{double(rng.below(5)), double(rng.below(5))};
        // An inner NaN now and then hides extrema, leaving lists too short for an end.
        if (rng.below(2) == 0) z[static_cast<std::size_t>(1 + rng.below(n - 2))].re = nan;
        const auto t = emd_test::instants(n, rng.below(3) - 1.0, 0.5 + rng.below(3));
        const double phi = rng.below(4) * 3.141592653589793 / 4;
        const int size = n + 4;
        ComplexExtrema ex(size);
        // Slots no step of this call writes hold NaN, which shows up at once.
        for (int s = 0; s < size; ++s) {
            ex.r.min_time[s] = ex.r.max_time[s] = ex.r.min_re[s] = ex.r.max_re[s] = nan;
            ex.r.min_im[s] = ex.r.max_im[s] = nan;
            ex.r.min_index[s] = ex.r.max_index[s] = 0;
        }
        c_extr(t.data(), z.data(), phi, n, &ex.r);
        if (ex.r.min_count + ex.r.max_count < 3) continue;
        Literal literal(ex.r, size);
        literal.run(t.data(), z.data(), phi, n);
        Literal before(ex.r, size);
        c_boundary_conditions(t.data(), z.data(), phi, n, &ex.r);
        const Literal after(ex.r, size);
        const Literal &expected = literal.stray ? before : literal;
        (literal.stray ? refused : extended)++;
        ASSERT_EQ(after.mn.count, expected.mn.count) << "trial " << trial;
        ASSERT_EQ(after.mx.count, expected.mx.count) << "trial " << trial;
        for (int s = 0; s < size; ++s) {
            ASSERT_EQ(emd_test::bits(after.mn.time[s]), emd_test::bits(expected.mn.time[s])) << "trial " << trial;
            ASSERT_EQ(emd_test::bits(after.mx.time[s]), emd_test::bits(expected.mx.time[s])) << "trial " << trial;
            ASSERT_EQ(emd_test::bits(after.mn.re[s]), emd_test::bits(expected.mn.re[s])) << "trial " << trial;
            ASSERT_EQ(emd_test::bits(after.mx.re[s]), emd_test::bits(expected.mx.re[s])) << "trial " << trial;
            ASSERT_EQ(emd_test::bits(after.mn.im[s]), emd_test::bits(expected.mn.im[s])) << "trial " << trial;
            ASSERT_EQ(emd_test::bits(after.mx.im[s]), emd_test::bits(expected.mx.im[s])) << "trial " << trial;
        }
        if (!literal.stray) {
            for (int s = 0; s < after.mn.count; ++s) ASSERT_FALSE(std::isnan(after.mn.time[s])) << "trial " << trial;
            for (int s = 0; s < after.mx.count; ++s) ASSERT_FALSE(std::isnan(after.mx.re[s])) << "trial " << trial;
        }
    }
    // Both outcomes must really have been exercised.
    EXPECT_GT(extended, 1000);
    EXPECT_GT(refused, 100);
}

}  // namespace
