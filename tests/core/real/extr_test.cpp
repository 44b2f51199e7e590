// The extrema finder against worked cases and a brute-force scan.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "signals.h"
#include "emd_c.h"

namespace {

using Vec = std::vector<double>;

// A record over exactly sized arrays, every slot preset to a sentinel.
struct Record {
    // The record points into this object's own vectors, so a copy of it would still point at the
    // source's arrays; it is used only in place.
    explicit Record(std::size_t size) : min_time(size, -99), min_value(size, -99), max_time(size, -99), max_value(size, -99) {
        r.min_time = min_time.data();
        r.min_value = min_value.data();
        r.max_time = max_time.data();
        r.max_value = max_value.data();
        // An impossible count, so extr has to write both counts even when it finds nothing.
        r.min_count = r.max_count = -5;
    }
    Vec min_time, min_value, max_time, max_value;
    extr_record r{};
};

// Starting at 10 with steps of 0.5 keeps times distinct from indices and sample values: sample 3
// is at 11.5.
Vec instants(std::size_t n) {
    Vec t;
    for (std::size_t i = 0; i < n; ++i) t.push_back(10.0 + 0.5 * static_cast<double>(i));
    return t;
}

TEST(Extr, WorkedCases) {
    struct Case {
        const char *name;
        Vec x;
        std::vector<int> minima, maxima;  // sample indices
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // End samples never count, which is why the alternating case leaves out index 5. A flat top is
    // listed once at its middle, rounded down: indices 1 to 3 give 2, and 4 to 5 give 4.
    // Comparisons with NaN are false, so indices 2 to 4 drop out of the last case.
    const Case cases[] = {
        {"empty", {}, {}, {}},
        {"one sample", {1}, {}, {}},
        {"two samples", {1, 0}, {}, {}},
        {"monotone", {0, 1, 2, 3, 5, 8}, {}, {}},
        {"flat top of three", {0, 1, 1, 1, 0}, {}, {2}},
        {"two flat tops", {0, 1, 1, 0, 1, 1, 0}, {3}, {1, 4}},
        {"alternating", {0, 1, 0, 1, 0, 1}, {2, 4}, {1, 3}},
        {"a NaN hides itself and its neighbours", {0, 1, 0, nan, 0, 1, 0, 1}, {6}, {1, 5}},
    };
    for (const Case &c : cases) {
        Record rec(c.x.size() + 4);
        const Vec t = instants(c.x.size());
        extr(t.data(), c.x.data(), static_cast<int>(c.x.size()), &rec.r);
        // The counts are settled first, since the loops below index by the expected number of
        // extrema.
        ASSERT_EQ(rec.r.min_count, static_cast<int>(c.minima.size())) << c.name;
        ASSERT_EQ(rec.r.max_count, static_cast<int>(c.maxima.size())) << c.name;
        for (std::size_t k = 0; k < c.minima.size(); ++k) {
            // The first extremum is in slot 2, hence the offset.
            EXPECT_EQ(rec.min_time[k + 2], t[c.minima[k]]) << c.name;
            EXPECT_EQ(rec.min_value[k + 2], c.x[c.minima[k]]) << c.name;
        }
        for (std::size_t k = 0; k < c.maxima.size(); ++k) {
            EXPECT_EQ(rec.max_time[k + 2], t[c.maxima[k]]) << c.name;
            EXPECT_EQ(rec.max_value[k + 2], c.x[c.maxima[k]]) << c.name;
        }
        // Slots 0 and 1 and everything past the last extremum keep their contents.
        for (std::size_t s = 0; s < rec.min_time.size(); ++s) {
            // Skips the slots checked above; the rest must still hold the sentinel.
            if (s >= 2 && s < c.minima.size() + 2) continue;
            EXPECT_EQ(rec.min_time[s], -99) << c.name << " slot " << s;
            EXPECT_EQ(rec.min_value[s], -99) << c.name << " slot " << s;
        }
        for (std::size_t s = 0; s < rec.max_time.size(); ++s) {
            if (s >= 2 && s < c.maxima.size() + 2) continue;
            EXPECT_EQ(rec.max_time[s], -99) << c.name << " slot " << s;
            EXPECT_EQ(rec.max_value[s], -99) << c.name << " slot " << s;
        }
    }
}

TEST(Extr, MatchesABruteForceScan) {
    // Few distinct values, so plateaus of every length show up.
    emdtest::Numbers rng(5);
    auto level = [](emdtest::Numbers &g) { return g.below(4); };
    // Starting from 0 covers the lengths below three, for which the scan finds nothing.
    for (int n = 0; n <= 300; ++n) {
        Vec x;
        // Only every seventh sample can become NaN, and then only when the first draw is 3;
        // otherwise a second draw gives the value. Changing the order of these draws changes all
        // later signals.
        for (int i = 0; i < n; ++i) x.push_back(level(rng) == 3 && i % 7 == 0 ? NAN : level(rng));
        const Vec t = instants(x.size());
        Vec tmin, zmin, tmax, zmax;
        for (int i = 1; i + 1 < n; ++i) {
            // The run of equal samples through i (i alone when none);
            // only its middle sample may be listed, and only when the run
            // lies inside and both samples beside it are higher (lower).
            int lo = i, hi = i;
            while (lo > 0 && x[lo - 1] == x[i]) --lo;
            while (hi + 1 < n && x[hi + 1] == x[i]) ++hi;
            // A run from 4 to 7 is handled once, at i = 5. A run touching either end is dropped
            // here, before the next lines read lo - 1 and hi + 1.
            if (i != lo + (hi - lo) / 2 || lo == 0 || hi == n - 1) continue;
            // A NaN at i or beside it makes these comparisons false, so the scan treats NaN as the
            // worked case does.
            if (x[i] < x[lo - 1] && x[i] < x[hi + 1]) tmin.push_back(t[i]), zmin.push_back(x[i]);
            if (x[i] > x[lo - 1] && x[i] > x[hi + 1]) tmax.push_back(t[i]), zmax.push_back(x[i]);
        }
        Record rec(x.size() + 4);
        extr(t.data(), x.data(), n, &rec.r);
        ASSERT_EQ(rec.r.min_count, static_cast<int>(tmin.size())) << n;
        ASSERT_EQ(rec.r.max_count, static_cast<int>(tmax.size())) << n;
        // The comparison starts at slot 2 and is exact, as extr should copy times and values
        // without computing new ones.
        EXPECT_EQ(Vec(rec.min_time.begin() + 2, rec.min_time.begin() + 2 + tmin.size()), tmin) << n;
        EXPECT_EQ(Vec(rec.min_value.begin() + 2, rec.min_value.begin() + 2 + zmin.size()), zmin) << n;
        EXPECT_EQ(Vec(rec.max_time.begin() + 2, rec.max_time.begin() + 2 + tmax.size()), tmax) << n;
        EXPECT_EQ(Vec(rec.max_value.begin() + 2, rec.max_value.begin() + 2 + zmax.size()), zmax) << n;
    }
}

}  // namespace
