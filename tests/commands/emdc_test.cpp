// emdc and emdc_fix through the simulated host: the shape of the results,
// the ends of a decomposition, and agreement bit for bit with a driver
// written on the exported routines alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "bits.h"
#include "signals.h"
#include "emd_c.h"
#include "emd_host.hpp"
#include "host_args.h"

namespace {

using Vec = std::vector<double>;
using emdtest::E;
using emdtest::R;
using emdtest::S;

using emdtest::same_bits;

// A completed run has one more row than it has counts, since the residue has no iteration count.
// With no IMF at all, rows holds just the signal and counts is empty.
struct Decomposition {
    std::vector<Vec> rows;  // IMFs, then the residue
    Vec counts;
};

// The IMF matrix and the counts row of a run, or empty rows after an error.
Decomposition run(const char *command, const std::vector<emdtest::Arg> &args) {
    emdh::Host host(emd_c_);
    emdtest::push(args);
    const emdh::Outcome out = host.run(command, 2);
    // A fatal assertion needs a function that returns void, so this one only records the failure.
    // The size check below then keeps the missing outputs from being read.
    EXPECT_TRUE(out.clean()) << out.error();
    Decomposition d;
    if (out.outputs.size() != 2) return d;
    for (int r = 0; r < out.outputs[0].rows; ++r) d.rows.push_back(out.outputs[0].row(r));
    d.counts = out.outputs[1].real;
    return d;
}

// The decomposition as the exported routines chain it: the driver loop of
// both commands, with an IMF that leaves the residue as it was not recorded,
// and a residue that passes the stopping test unsifted recorded as an IMF.
Decomposition reference(Vec t, Vec x, bool fixed, double threshold, double tolerance, int iterations, int nb_imfs) {
    const int n = static_cast<int>(x.size());
    // Without instants the sample numbers 0, 1, 2 and so on are used.
    if (t.empty())
        for (int i = 0; i < n; ++i) t.push_back(i);
    // Both records are allocated once and reused by every call below. The loops are left by break
    // only, so the two releases at the end are always reached.
    extr_record rec = init_extr(n + 4);
    local_mean_record ws = init_local_mean(n + 4);
    Vec z(n), m(n), a(n);
    const double stop[2] = {threshold, tolerance};
    Decomposition d;
    // A limit of 0 means no limit; the loop then ends through one of its breaks.
    while (nb_imfs == 0 || static_cast<int>(d.rows.size()) < nb_imfs) {
        // The candidate starts as the whole residue. Each iteration takes the current local mean
        // off it, while x stays untouched until the IMF is recorded.
        z = x;
        // A failure here comes before any sifting, so no IMF is recorded and x becomes the last
        // row.
        if (mean_and_amplitude(t.data(), z.data(), m.data(), a.data(), n, &rec, &ws) != 0) break;
        int j = 0;
        if (fixed) {
            while (j < iterations) {
                for (int i = 0; i < n; ++i) z[i] -= m[i];
                ++j;
                // A failure at this point leaves only the inner loop: z keeps the subtraction just
                // made, j counts it, and the candidate goes on to be recorded.
                if (mean_and_amplitude(t.data(), z.data(), m.data(), a.data(), n, &rec, &ws) != 0) break;
            }
        } else {
            // The test reads the mean and amplitude of the current z, so both must be computed
            // again after each subtraction. This loop has no limit of its own; the count j is
            // handed to the test instead.
            while (stop_sifting(m.data(), a.data(), &rec, stop, n, j) == 0) {
                for (int i = 0; i < n; ++i) z[i] -= m[i];
                ++j;
                if (mean_and_amplitude(t.data(), z.data(), m.data(), a.data(), n, &rec, &ws) != 0) break;
            }
        }
        // With an iteration count of 0 or less z is still equal to x. Recording it would turn the
        // whole signal into an IMF and leave a residue of zeros.
        if (j == 0 && fixed) break;
        bool changes = false;
        for (int i = 0; i < n; ++i) {
            // The test is on the rounded residue, not on z being zero: for x = 1e20 and z = 1 the
            // difference is 1e20 again. NaN is unequal to itself, so a sample that was NaN and
            // stays NaN has to be accepted separately.
            const double after = x[i] - z[i];
            changes = changes || !(after == x[i] || (std::isnan(after) && std::isnan(x[i])));
        }
        // The next pass would start from the same x and find the same z, so without a limit on the
        // IMFs the loop would never end.
        if (!changes) break;
        d.rows.push_back(z);
        // For emdc the count can be 0: z is then x itself, and the subtraction below leaves zeros
        // for finite samples.
        d.counts.push_back(j);
        for (int i = 0; i < n; ++i) x[i] -= z[i];
    }
    d.rows.push_back(x);
    free_extr(rec);
    free_local_mean(ws);
    return d;
}

Vec tones(int n, double offset = 0.0) {
    Vec x;
    for (int i = 0; i < n; ++i)
        x.push_back(offset + std::sin(2 * M_PI * i / 50) + 0.5 * std::sin(2 * M_PI * i / 7.3) +
                    0.25 * std::sin(2 * M_PI * i / 400) + 1e-4 * i);
    return x;
}

Vec noise(int n, unsigned seed) { return emdtest::noise(n, seed); }

TEST(Emdc, AgreesBitForBitWithTheExportedChain) {
    struct Case {
        const char *name;
        Vec t, x;
    };
    Vec uneven;
    // The sine shifts neighbouring instants by less than 0.46 relative to each other, so the steps
    // stay above 0.5 and the instants increase.
    for (int i = 0; i < 300; ++i) uneven.push_back(i + 0.3 * std::sin(1.7 * i));
    Vec plateaus;  // runs of three equal samples
    // The division i / 3 is between integers: i = 3, 4 and 5 all give 1, hence three equal
    // samples.
    for (int i = 0; i < 400; ++i) plateaus.push_back(std::round(2 * std::sin(0.3 * (i / 3))));
    const Case cases[] = {
        {"tones", {}, tones(1000)},
        {"noise", {}, noise(700, 1)},
        {"uneven instants", uneven, noise(300, 2)},
        {"quantised", {}, [] { Vec v = noise(500, 3); for (double &s : v) s = std::round(2 * s); return v; }()},
        {"uneven instants near 1e9", [&] { Vec v = uneven; for (double &s : v) s += 1e9; return v; }(), noise(300, 4)},
        {"plateaus", {}, plateaus},
        {"flat tops", {}, {0.5, 1, 1, 0, 1, 1, 0.2, 1, 1, 0.9, 0.8, 0.7, 0.6}},
        {"short", {}, noise(12, 5)},
    };
    for (const Case &c : cases) {
        const Decomposition got = run("emdc", {c.t.empty() ? E() : R(c.t), R(c.x)});
        // The command gets no STOP, so it has to use 0.05 for both values by itself to agree. The
        // two zeros are the iteration count, which this branch ignores, and no limit on the IMFs.
        const Decomposition want = reference(c.t, c.x, false, 0.05, 0.05, 0, 0);
        ASSERT_EQ(got.rows.size(), want.rows.size()) << c.name;
        EXPECT_EQ(got.counts, want.counts) << c.name;
        // Comparing bits is stricter than comparing values for zeros, since 0 and -0 differ, and
        // it lets identical NaNs match.
        for (std::size_t r = 0; r < want.rows.size(); ++r) EXPECT_TRUE(same_bits(got.rows[r], want.rows[r])) << c.name << " row " << r;

        // The counts are small enough to compare candidates that have been sifted very little as
        // well as those sifted up to 10 times.
        for (int iterations : {1, 3, 10}) {
            const Decomposition fgot = run("emdc_fix", {c.t.empty() ? E() : R(c.t), R(c.x), S(iterations)});
            const Decomposition fwant = reference(c.t, c.x, true, 0, 0, iterations, 0);
            ASSERT_EQ(fgot.rows.size(), fwant.rows.size()) << c.name << " " << iterations;
            EXPECT_EQ(fgot.counts, fwant.counts) << c.name;
            for (std::size_t r = 0; r < fwant.rows.size(); ++r)
                EXPECT_TRUE(same_bits(fgot.rows[r], fwant.rows[r])) << c.name << " " << iterations << " row " << r;
        }
    }
}

TEST(Emdc, RowsAddUpToTheSignalAndStayWithinTheLimit) {
    const Vec x = tones(2000);
    for (const char *command : {"emdc", "emdc_fix"}) {
        const Decomposition all = run(command, {E(), R(x)});
        ASSERT_GE(all.rows.size(), 3u) << command;
        EXPECT_EQ(all.counts.size(), all.rows.size() - 1);
        for (std::size_t i = 0; i < x.size(); ++i) {
            double sum = 0;
            for (const Vec &row : all.rows) sum += row[i];
            // Each row is rounded on its own, so the sum can miss the signal by a few units in the
            // last place.
            ASSERT_NEAR(sum, x[i], 1e-12) << command << " " << i;
        }
        for (int k : {1, 2}) {
            const Decomposition limited = run(command, {E(), R(x), E(), S(k)});
            ASSERT_EQ(limited.rows.size(), static_cast<std::size_t>(k) + 1) << command;
            // The limit only stops the outer loop, so the IMFs found before it must be exactly
            // those of the full run. The last row differs: it holds everything not yet extracted.
            for (int r = 0; r < k; ++r) EXPECT_EQ(limited.rows[r], all.rows[r]) << command;
        }
    }
    // emdc with three arguments takes a whole STOP as NB_IMFS.
    EXPECT_EQ(run("emdc", {E(), R(x), S(2)}).rows.size(), 3u);
}

TEST(Emdc, FixedIterationsGiveTheirCounts) {
    const Vec x = noise(800, 4);
    const Decomposition d = run("emdc_fix", {E(), R(x)});
    ASSERT_GE(d.counts.size(), 2u);
    // The last IMF is left out because its candidate may run out of extrema early, and it then has
    // fewer than 10 iterations.
    for (std::size_t k = 0; k + 1 < d.counts.size(); ++k) EXPECT_EQ(d.counts[k], 10.0) << k;
    EXPECT_LE(d.counts.back(), 10.0);
    // After one iteration this candidate has too few extrema: it is kept
    // with the one iteration it had, and the residue has no IMF left.
    const Vec short_lived{3, 4, -2, -1, -2, -1, 4, 3, 2, 3, 2, 1, -2};
    const Decomposition cut = run("emdc_fix", {E(), R(short_lived)});
    ASSERT_EQ(cut.rows.size(), 2u);
    EXPECT_EQ(cut.counts, Vec{1.0});
    for (std::size_t i = 0; i < short_lived.size(); ++i) EXPECT_NEAR(cut.rows[0][i] + cut.rows[1][i], short_lived[i], 1e-15);
    // No iteration means no IMF: the signal comes back unchanged as the only row, and the counts
    // are empty.
    for (double iterations : {0.0, -3.0}) {
        const Decomposition none = run("emdc_fix", {E(), R(x), S(iterations)});
        ASSERT_EQ(none.rows.size(), 1u);
        EXPECT_EQ(none.rows[0], x);
        EXPECT_TRUE(none.counts.empty());
    }
}

TEST(Emdc, EndsOfADecomposition) {
    struct Case {
        const char *name;
        const char *command;
        Vec x;
        std::size_t imfs;
        double iterations;  // of the IMF, when there is one
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Vec alternating;
    // The samples start at -1 and end at 1, so every inner sample is an extremum.
    for (int i = 1; i <= 12; ++i) alternating.push_back(i % 2 == 0 ? 1.0 : -1.0);
    const Case cases[] = {
        {"too few extrema", "emdc", {0, 1, 0, 1, 0, 1, 0, 1}, 0, 0},
        {"too few extrema", "emdc_fix", {0, 1, 0, 1, 0, 1, 0, 1}, 0, 0},
        {"a residue that passes before sifting is an IMF", "emdc", alternating, 1, 0},
        {"a nonzero constant", "emdc", Vec(6, 2.5), 0, 0},
        {"a nonzero constant", "emdc_fix", Vec(9, -4.0), 0, 0},
        {"a constant with a NaN", "emdc", {5, 5, 5, 5, 5, 5, 5, nan}, 0, 0},
        {"a constant with a NaN", "emdc_fix", {5, 5, 5, 5, 5, 5, 5, nan}, 0, 0},
        {"the alternating signal is its own IMF", "emdc_fix", alternating, 1, 10},
    };
    for (const Case &c : cases) {
        const Decomposition d = run(c.command, {E(), R(c.x)});
        // The residue is a row even when no IMF is found, hence the one added.
        ASSERT_EQ(d.rows.size(), c.imfs + 1) << c.name << " " << c.command;
        EXPECT_EQ(d.counts.size(), c.imfs) << c.name;
        const Vec &residue = d.rows.back();
        if (c.imfs == 0) {
            // One of the signals holds a NaN, which an ordinary comparison of the vectors would
            // report as a difference.
            EXPECT_TRUE(same_bits(residue, c.x)) << c.name << " " << c.command;
        } else {
            // The local mean of the alternating signal is zero, so sifting leaves it unchanged and
            // the residue is zero. The commands differ only in the count: emdc accepts it at once
            // with 0, emdc_fix still does its default 10 iterations.
            EXPECT_EQ(d.rows[0], c.x) << c.name;
            EXPECT_EQ(residue, Vec(c.x.size(), 0.0)) << c.name;
            EXPECT_EQ(d.counts[0], c.iterations) << c.name;
        }
    }
}

TEST(Emdc, AThousandIterationsAtMost) {
    // Tolerance 0 and a tiny threshold: no candidate ever passes the test.
    const Vec x = noise(120, 5);
    const Decomposition d = run("emdc", {E(), R(x), R({1e-300, 0})});
    ASSERT_GE(d.counts.size(), 1u);
    // The first IMF must reach the limit exactly. Later candidates can lose their extrema sooner,
    // so they are only bounded by it.
    EXPECT_EQ(d.counts[0], 1000.0);
    for (double c : d.counts) EXPECT_LE(c, 1000.0);
}

TEST(Emdc, LargeInstantsGiveTheSameImfs) {
    const Vec x = tones(3000);
    Vec near, far;
    for (int i = 0; i < 3000; ++i) {
        near.push_back(i);
        // Whole numbers of this size are exact in a double, so both series have a spacing of
        // exactly 1 and differ only in their offset.
        far.push_back(1e9 + i);
    }
    for (const char *command : {"emdc", "emdc_fix"}) {
        const Decomposition a = run(command, {R(near), R(x)});
        const Decomposition b = run(command, {R(far), R(x)});
        ASSERT_EQ(a.rows.size(), b.rows.size()) << command;
        // The counts must match exactly, while the samples may differ by rounding, because the
        // arithmetic on the instants is done at another magnitude.
        EXPECT_EQ(a.counts, b.counts) << command;
        for (std::size_t r = 0; r < a.rows.size(); ++r)
            for (std::size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(a.rows[r][i], b.rows[r][i], 1e-12) << command << " row " << r;
    }
}

TEST(Emdc, OneResultOnlyAndNoWarning) {
    emdh::Host host(emd_c_);
    emdtest::push({E(), R(noise(40000 * 2 + 50, 6))});
    const emdh::Outcome out = host.run("emdc_fix", 1);
    EXPECT_TRUE(out.clean());
    ASSERT_EQ(out.outputs.size(), 1u);
    // With two arguments the first result is at position 3. A 4 in this list would mean that the
    // counts row was created although nobody asked for it.
    EXPECT_EQ(out.created, std::vector<int>{3});
    EXPECT_EQ(out.warnings, "");
}

// Maxima only: every second sample of a pair is followed by a NaN, so no
// sample is ever a minimum and the extrema cannot be mirrored.
TEST(Emdc, ExtremaOfOneKindOnly) {
    Vec x;
    for (int i = 0; i < 10; ++i) x.insert(x.end(), {0, 1, 1, std::numeric_limits<double>::quiet_NaN()});
    for (const char *command : {"emdc", "emdc_fix"}) {
        // In "emdc" index 4 is the terminating zero, which may be read, so the comparison is
        // simply false there.
        const bool fixed = command[4] == '_';
        const Decomposition got = fixed ? run(command, {E(), R(x), S(10)}) : run(command, {E(), R(x)});
        // One call serves both commands: the fixed branch ignores the two 0.05 values, and the
        // other branch ignores the 10 iterations.
        const Decomposition want = reference({}, x, fixed, 0.05, 0.05, 10, 0);
        ASSERT_EQ(got.rows.size(), want.rows.size()) << command;
        EXPECT_EQ(got.counts, want.counts) << command;
        for (std::size_t r = 0; r < want.rows.size(); ++r)
            EXPECT_TRUE(same_bits(got.rows[r], want.rows[r])) << command << " row " << r;
    }
}

}  // namespace
