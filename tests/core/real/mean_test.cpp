// Envelope mean and amplitude.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "emd_c.h"
#include "emd_host.hpp"

namespace {

using Vec = std::vector<double>;

// The records as a command allocates them, for n samples.
struct Work {
    // The four extra slots hold the mirrored extrema that are added to the n possible ones. The
    // arrays m and a start at -7.0, a value these signals cannot produce, so a test can tell
    // whether a call wrote them.
    explicit Work(int n) : extrema(init_extr(n + 4)), envelopes(init_local_mean(n + 4)), m(n, -7.0), a(n, -7.0) {}
    ~Work() {
        free_extr(extrema);
        free_local_mean(envelopes);
    }
    extr_record extrema;
    local_mean_record envelopes;
    Vec m, a;
};

Vec alternating(int n) {
    Vec x;
    for (int i = 1; i <= n; ++i) x.push_back(i % 2 == 0 ? 1.0 : -1.0);
    return x;
}

Vec from_one(int n) {
    Vec t;
    for (int i = 1; i <= n; ++i) t.push_back(i);
    return t;
}

TEST(Mean, SixExtremaAreTooFewSevenAreEnough) {
    // (-1)^i on 8 samples has 3 + 3 inner extrema, on 9 samples 4 + 3.
    for (int n : {8, 9}) {
        const Vec x = alternating(n), t = from_one(n);
        Work w(n);
        // For n = 8 the inner minima are at 3, 5, 7 and the maxima at 2, 4, 6: six in all, so the
        // call returns 1. Sample 9 turns the one at 8 into a seventh extremum and the call returns
        // 0.
        const int too_few = n == 8;
        EXPECT_EQ(mean_and_amplitude(t.data(), x.data(), w.m.data(), w.a.data(), n, &w.extrema, &w.envelopes), too_few);
        // A refused call must leave both outputs untouched, so the -7.0 fill survives exactly when
        // 1 is returned.
        EXPECT_EQ(w.m[0] == -7.0 && w.a[0] == -7.0, too_few == 1) << n;
        Vec out(n, -7.0);
        EXPECT_EQ(mean(t.data(), x.data(), out.data(), n, &w.extrema, &w.envelopes), too_few);
        EXPECT_EQ(out[0] == -7.0, too_few == 1) << n;
        if (too_few) {
            EXPECT_EQ(w.extrema.min_count, 3);
            // Slots 0 and 1 are kept for mirrored points, so the first extremum found is in slot
            // 2. It is at 3 and not 1, because an end sample is not an inner extremum.
            EXPECT_EQ(w.extrema.min_time[2], 3.0);
        }
    }
}

TEST(Mean, AlternatingSignalHasZeroMeanAndUnitAmplitude) {
    const int n = 12;
    const Vec x = alternating(n), t = from_one(n);
    Work w(n);
    ASSERT_EQ(mean_and_amplitude(t.data(), x.data(), w.m.data(), w.a.data(), n, &w.extrema, &w.envelopes), 0);
    // Twelve samples have five inner minima (3, 5, 7, 9, 11) and five inner maxima. The count is 9
    // because a successful call leaves the list extended by four mirrored points.
    EXPECT_EQ(w.extrema.min_count, 9);
    EXPECT_EQ(w.extrema.max_count, 9);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(w.m[i], 0.0) << i;
        EXPECT_EQ(w.a[i], 1.0) << i;
        EXPECT_EQ(w.envelopes.upper[i], 1.0) << i;
        EXPECT_EQ(w.envelopes.lower[i], -1.0) << i;
    }
    const double stop[2] = {0.05, 0.05};
    // Iteration 0 rules out acceptance by the iteration limit: the answer 1 comes from the signs
    // of the extrema and the zero mean.
    EXPECT_EQ(stop_sifting(w.m.data(), w.a.data(), &w.extrema, stop, n, 0), 1);
    Vec out(n, -7.0);
    ASSERT_EQ(mean(t.data(), x.data(), out.data(), n, &w.extrema, &w.envelopes), 0);
    EXPECT_EQ(out, Vec(n, 0.0));
}

TEST(Mean, FlatTopsAreOneMaximumEach) {
    // Each flat top is one maximum at its middle sample (1, 4, 7), so the
    // signal has five extrema: too few for envelopes.
    const Vec x{0.5, 1, 1, 0, 1, 1, 0.2, 1, 1, 0.9, 0.8, 0.7, 0.6};
    const int n = static_cast<int>(x.size());
    Vec t;
    for (int i = 0; i < n; ++i) t.push_back(i);
    Work w(n);
    ASSERT_EQ(mean_and_amplitude(t.data(), x.data(), w.m.data(), w.a.data(), n, &w.extrema, &w.envelopes), 1);
    ASSERT_EQ(w.extrema.max_count, 3);
    ASSERT_EQ(w.extrema.min_count, 2);
    // Skipping the two reserved slots, the three maxima are in slots 2 to 4. The run at samples 1
    // and 2 has an even length, so its lower middle, 1, is listed.
    EXPECT_EQ(Vec(w.extrema.max_time + 2, w.extrema.max_time + 5), (Vec{1, 4, 7}));
    EXPECT_EQ(Vec(w.extrema.min_time + 2, w.extrema.min_time + 4), (Vec{3, 6}));
}

TEST(Mean, WarnsOnceBeyondThirtyThousandMinima) {
    emdh::Host host(nullptr);
    // (-1)^i on n samples: n/2 - 1 inner minima when n is even, 4 mirrored.
    for (int minima : {30000, 30001}) {
        // For 30000 minima n is 59994: 59994 / 2 - 1 = 29996 inner ones and 4 mirrored. For 30001
        // it is 59996, which is the first size past the limit.
        const int n = 2 * (minima - 4 + 1);
        const Vec x = alternating(n), t = from_one(n);
        Work w(n);
        Vec out(n);
        host.clear();
        ASSERT_EQ(mean(t.data(), x.data(), out.data(), n, &w.extrema, &w.envelopes), 0);
        EXPECT_EQ(w.extrema.min_count, minima);
        EXPECT_EQ(std::string(emdh_warnings()),
                  minima > 30000 ? "Too many extrema, interpolation may be unreliable\n" : "");
        EXPECT_EQ(out[n / 2], 0.0);
        // Clearing here separates the two calls: mean warns past the limit, while
        // mean_and_amplitude stays silent on the same signal.
        host.clear();
        ASSERT_EQ(mean_and_amplitude(t.data(), x.data(), w.m.data(), w.a.data(), n, &w.extrema, &w.envelopes), 0);
        EXPECT_EQ(std::string(emdh_warnings()), "");
    }
}

TEST(Mean, ExtremaOfOneKindGiveNaNWhateverTheArraysHeld) {
    // Maxima only (NaN hides every minimum): no envelope is defined, and
    // the mean is NaN from any previous contents of the workspace.
    Vec x;
    // In each group of four only the 1 has two ordinary neighbours below it. The 0 and the 0.5
    // each touch a NaN or an end, so neither can be a minimum.
    for (int i = 0; i < 10; ++i) x.insert(x.end(), {0, 1, 0.5, NAN});
    const int n = static_cast<int>(x.size());
    Vec t;
    for (int i = 0; i < n; ++i) t.push_back(i);
    for (double previous : {0.0, 5.0}) {
        Work w(n);
        for (int s = 0; s < n + 4; ++s) {
            // Plausible instants and finite values fill the slots in advance, so an envelope built
            // from leftovers would give a finite mean and fail the NaN check below.
            w.extrema.min_time[s] = w.extrema.max_time[s] = s - 2;
            w.extrema.min_value[s] = w.extrema.max_value[s] = previous;
            w.envelopes.lower[s] = w.envelopes.upper[s] = previous;
        }
        // The ten maxima alone reach the needed total of seven, so the call returns 0 although
        // there are no minima.
        ASSERT_EQ(mean_and_amplitude(t.data(), x.data(), w.m.data(), w.a.data(), n, &w.extrema, &w.envelopes), 0);
        ASSERT_EQ(w.extrema.min_count, 0);
        for (int i = 0; i < n; ++i) EXPECT_TRUE(std::isnan(w.m[i]) && std::isnan(w.a[i])) << previous << " " << i;
    }
}

}  // namespace
