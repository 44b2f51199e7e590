// Runs of equal samples: each finder of extrema (the exported extr and
// c_extr, the drivers' block passes, the complex scans) lists a run inside
// the signal as one extremum at its middle sample when it is above (below)
// both neighbours, and lists nothing for a step, a run beside a NaN or a run
// touching an end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/complex/complex_core.h"
#include "core/diagnostics.h"
#include "complex/complex_records.h"
#include "core/real/sifting.h"
#include "parallel/complex_means.h"
#include "parallel/real_passes.h"
#include "emd_c.h"

namespace {

using Vec = std::vector<double>;
using Ints = std::vector<int>;
using emd_test::bits;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Lists {
    Ints minima, maxima;
};

// The rule, sample by sample: only the middle sample of the run of equal
// values through i (i alone when there is none) may be listed, when the
// run lies inside and both samples beside it are higher (lower).
Lists by_the_rule(const Vec &x) {
    Lists l;
    const int n = static_cast<int>(x.size());
    for (int i = 1; i + 1 < n; ++i) {
        int lo = i, hi = i;
        while (lo > 0 && x[lo - 1] == x[i]) --lo;
        while (hi + 1 < n && x[hi + 1] == x[i]) ++hi;
        if (i != lo + (hi - lo) / 2 || lo == 0 || hi == n - 1) continue;
        if (x[i] < x[lo - 1] && x[i] < x[hi + 1]) l.minima.push_back(i);
        if (x[i] > x[lo - 1] && x[i] > x[hi + 1]) l.maxima.push_back(i);
    }
    return l;
}

// A triangle wave of period 50 (one sample at each peak and trough) with
// flat stretches laid over it: {first, last, value}.
struct Flat {
    int first, last;
    double value;
};

Vec triangle(int n, const std::vector<Flat> &flats) {
    Vec x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) x[i] = std::fabs(static_cast<double>((i + 12) % 50) - 25.0);
    for (const Flat &f : flats)
        for (int i = f.first; i <= f.last; ++i) x[i] = f.value;
    return x;
}

struct Case {
    std::string name;
    Vec x;
    Lists expected;
};

std::vector<Case> cases() {
    std::vector<Case> c = {
        {"top of two", {0, 1, 1, 0}, {{}, {1}}},
        {"top of three", {0, 1, 1, 1, 0}, {{}, {2}}},
        {"top of four: the lower middle", {0, 1, 1, 1, 1, 0}, {{}, {2}}},
        {"bottom of four", {1, 0, 0, 0, 0, 1}, {{2}, {}}},
        {"two tops and a bottom between", {0, 1, 1, 0, 0, 1, 1, 1, 0}, {{3}, {1, 6}}},
        {"step up", {0, 1, 1, 2, 0}, {{}, {3}}},
        {"step down", {3, 1, 1, 0, 2}, {{3}, {}}},
        {"run touching the start", {1, 1, 0, 1, 0}, {{2}, {3}}},
        {"run touching the end", {0, 1, 0, 0, 0}, {{}, {1}}},
        {"constant", {3, 3, 3, 3, 3}, {{}, {}}},
        {"NaN before a top", {0, kNaN, 1, 1, 0, 1}, {{4}, {}}},
        {"NaN after a bottom", {1, 0, 0, kNaN, 1, 0, 1}, {{5}, {}}},
        {"NaNs are no run", {0, kNaN, kNaN, 0, 1, 0}, {{}, {4}}},
        {"signed zeros are one run", {1, 0.0, -0.0, -0.0, 0.0, 1}, {{2}, {}}},
    };
    // Runs across the passes' 64-sample groups (samples 1 + 64k start a
    // group of the first block) and their 16384-sample blocks, and across
    // the complex scans' 512-sample blocks; a silent tail to the end.
    const int n = 3 * 16384 + 500;
    const std::vector<Flat> flats = {{60, 70, 40},        {126, 129, -3},        {509, 515, 30},
                                     {16380, 16390, 50},  {16383, 16384, 60},    {2 * 16384 - 1, 2 * 16384, -9},
                                     {3 * 16384 - 3, 3 * 16384 + 5, 12.5},       {n - 300, n - 1, 0}};
    for (const Flat &f : flats) {
        const Vec x = triangle(n, {f});
        c.push_back({"run " + std::to_string(f.first) + ".." + std::to_string(f.last), x, by_the_rule(x)});
    }
    const Vec all = triangle(n, flats);
    c.push_back({"all those runs", all, by_the_rule(all)});
    return c;
}

// The lists as the drivers' block passes give them, on 1 and 3 threads.
struct Pass {
    explicit Pass(int n, int threads)
        : record(init_extr(n + 4)), max_at(n + 1), min_at(n + 1), block_max_at(n + 1), block_min_at(n + 1),
          counts(4 * emd::detail::pass_blocks(n) + 4), z(n) {
        samples.max_at = max_at.data();
        samples.min_at = min_at.data();
        scratch.max_at = block_max_at.data();
        scratch.min_at = block_min_at.data();
        scratch.counts = counts.data();
        context.threads = threads;
    }
    ~Pass() { free_extr(record); }
    extr_record record;
    Ints max_at, min_at, block_max_at, block_min_at, counts;
    Vec z;
    emd::detail::ExtremaSamples samples;
    emd::detail::PassScratch scratch;
    emd::detail::Context context;
};

void expect_real(const Case &c, const extr_record &r, const Vec &t, const char *who) {
    ASSERT_EQ(r.min_count, static_cast<int>(c.expected.minima.size())) << c.name << ": " << who;
    ASSERT_EQ(r.max_count, static_cast<int>(c.expected.maxima.size())) << c.name << ": " << who;
    for (int k = 0; k < r.min_count; ++k) {
        const int i = c.expected.minima[k];
        ASSERT_EQ(r.min_time[k + 2], t[i]) << c.name << ": " << who << " minimum " << k;
        ASSERT_EQ(bits(r.min_value[k + 2]), bits(c.x[i])) << c.name << ": " << who << " minimum " << k;
    }
    for (int k = 0; k < r.max_count; ++k) {
        const int i = c.expected.maxima[k];
        ASSERT_EQ(r.max_time[k + 2], t[i]) << c.name << ": " << who << " maximum " << k;
        ASSERT_EQ(bits(r.max_value[k + 2]), bits(c.x[i])) << c.name << ": " << who << " maximum " << k;
    }
}

void expect_complex(const Case &c, const extr_record &r, const std::vector<emd_complex> &z, const char *who) {
    ASSERT_EQ(r.min_count, static_cast<int>(c.expected.minima.size())) << c.name << ": " << who;
    ASSERT_EQ(r.max_count, static_cast<int>(c.expected.maxima.size())) << c.name << ": " << who;
    for (int k = 0; k < r.min_count; ++k) {
        const int i = c.expected.minima[k];
        ASSERT_EQ(r.min_index[k + 2], i) << c.name << ": " << who;
        ASSERT_EQ(bits(r.min_re[k + 2]), bits(z[i].re)) << c.name << ": " << who;
        ASSERT_EQ(r.min_im[k + 2], z[i].im) << c.name << ": " << who;
    }
    for (int k = 0; k < r.max_count; ++k) {
        const int i = c.expected.maxima[k];
        ASSERT_EQ(r.max_index[k + 2], i) << c.name << ": " << who;
        ASSERT_EQ(bits(r.max_re[k + 2]), bits(z[i].re)) << c.name << ": " << who;
        ASSERT_EQ(r.max_im[k + 2], z[i].im) << c.name << ": " << who;
    }
}

TEST(Runs, EveryFinderListsARunByTheRule) {
    for (const Case &c : cases()) {
        const int n = static_cast<int>(c.x.size());
        const Vec t = emd_test::instants(n, 3.0, 0.5);

        emd_test::RealExtrema plain(n + 4);
        extr(t.data(), c.x.data(), n, &plain.r);
        expect_real(c, plain.r, t, "extr");

        for (int threads : {1, 3}) {
            Pass pass(n, threads);
            emd::detail::copy_and_find_extrema(t.data(), c.x.data(), pass.z.data(), n, pass.record, pass.samples,
                                               pass.scratch, pass.context);
            expect_real(c, pass.record, t, "block pass");
            ASSERT_EQ(Ints(pass.min_at.begin(), pass.min_at.begin() + pass.samples.mins), c.expected.minima) << c.name;
            ASSERT_EQ(Ints(pass.max_at.begin(), pass.max_at.begin() + pass.samples.maxs), c.expected.maxima) << c.name;
        }

        // On phi = 0 the projection is the real part, bit for bit; the
        // imaginary part names the sample.
        std::vector<emd_complex> z(c.x.size());
        for (int i = 0; i < n; ++i) z[i] = emd_complex{c.x[i], 1000.0 + i};
        emd_test::ComplexExtrema curves(n + 4), scanned(n + 4);
        c_extr(t.data(), z.data(), 0.0, n, &curves.r);
        expect_complex(c, curves.r, z, "c_extr");
        emd::detail::scan_complex_extrema(t.data(), z.data(), emd::detail::Direction::of(0.0), n, &scanned.r);
        expect_complex(c, scanned.r, z, "complex scan");

        // In a group, each direction's runs are its own: the first sees the
        // case's runs, the others (turned off the real axis) what they see
        // alone.
        {
            const emd::detail::Direction order[3] = {emd::detail::Direction::of(1.1),
                                                     emd::detail::Direction::of(0.0),
                                                     emd::detail::Direction::of(2.3)};
            emd_test::ComplexExtrema g0(n + 4), g1(n + 4), g2(n + 4), alone(n + 4);
            extr_record *records[3] = {&g1.r, &g0.r, &g2.r};
            emd::detail::scan_complex_extrema_group(t.data(), z.data(), n, order, records, 3);
            expect_complex(c, g0.r, z, "complex scan in a group");
            for (int g : {0, 2}) {
                emd::detail::scan_complex_extrema(t.data(), z.data(), order[g], n, &alone.r);
                const extr_record &r = *records[g];
                ASSERT_EQ(r.min_count, alone.r.min_count) << c.name;
                ASSERT_EQ(r.max_count, alone.r.max_count) << c.name;
                for (int k = 2; k < r.min_count + 2; ++k) ASSERT_EQ(r.min_index[k], alone.r.min_index[k]) << c.name;
                for (int k = 2; k < r.max_count + 2; ++k) ASSERT_EQ(r.max_index[k], alone.r.max_index[k]) << c.name;
            }
        }

        // The projections' lists, as the exported chain and the drivers'
        // mean (one direction) keep them.
        emd_test::RealExtrema projected(n + 4);
        Vec proj(c.x.size());
        emd::detail::project_with_extrema(t.data(), z.data(), emd::detail::Direction::of(0.0), n, proj.data(),
                                          &projected.r);
        expect_real(c, projected.r, t, "projection");
        emd_test::RealExtrema ex(n + 4);
        emd_test::RealWorkspace lm(n + 4);
        Ints max_index(n + 4), min_index(n + 4);
        std::vector<emd_complex> mean(c.x.size());
        Vec amp(c.x.size());
        emd::detail::Diagnostics diagnostics;
        const int status = emd::detail::projections_mean_and_amplitude(
            t.data(), z.data(), mean.data(), amp.data(), n, 1, &ex.r, &lm.w,
            emd::detail::ExtremaIndices{max_index.data(), min_index.data()}, emd::detail::Context{1, &diagnostics});
        const auto mins = static_cast<int>(c.expected.minima.size());
        const auto maxs = static_cast<int>(c.expected.maxima.size());
        // Extended by the mirror points when the direction had enough.
        const int added = status == 0 ? ex.r.min_count - mins : 0;
        ASSERT_TRUE(added == 0 || added == 2 || added == 4) << c.name;
        ASSERT_EQ(ex.r.max_count - maxs, added) << c.name;
        ASSERT_EQ(Ints(min_index.begin() + 2, min_index.begin() + 2 + mins), c.expected.minima) << c.name;
        ASSERT_EQ(Ints(max_index.begin() + 2, max_index.begin() + 2 + maxs), c.expected.maxima) << c.name;
    }
}

// The oracle of the long cases must itself see each run as the rule says.
TEST(Runs, TheLongCasesHoldTheirRuns) {
    for (const Case &c : cases()) {
        if (c.name != "all those runs") continue;
        auto listed = [](const Ints &v, int i) { return std::find(v.begin(), v.end(), i) != v.end(); };
        EXPECT_TRUE(listed(c.expected.maxima, 65));          // 60..70 at 40, above the triangle
        EXPECT_TRUE(listed(c.expected.minima, 127));         // 126..129 at -3
        EXPECT_TRUE(listed(c.expected.maxima, 16383));       // 16380..16390 at 50 with 60 at 16383..16384 over it
        EXPECT_TRUE(listed(c.expected.minima, 2 * 16384 - 1));
        for (int i = static_cast<int>(c.x.size()) - 300; i < static_cast<int>(c.x.size()); ++i)
            EXPECT_FALSE(listed(c.expected.minima, i) || listed(c.expected.maxima, i)) << i;
    }
}

}  // namespace
