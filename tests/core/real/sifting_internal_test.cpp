// The fused passes of the drivers give, bit for bit, what the chain of
// exported routines gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "signals.h"
#include "bits.h"
#include "core/real/sifting.h"
#include "parallel/real_passes.h"
#include "driver/criteria.h"
#include "driver/instants.h"
#include "emd_c.h"

namespace {

using Vec = std::vector<double>;

using emdtest::same_bits;

// Holds everything one sifting pass needs: the exported records, the sample number of each
// extremum and the scratch of the block passes. It must not be copied, since the destructor frees
// the records and the structs point into this object's own vectors.
struct Work {
    explicit Work(int n)
        : extrema(init_extr(n + 4)), envelopes(init_local_mean(n + 4)), max_at(n + 1), min_at(n + 1),
          block_max_at(n + 1), block_min_at(n + 1), block_counts(4 * emd::detail::pass_blocks(n) + 4),
          block_states(emd::detail::pass_scratch_states(n)), block_crossings(emd::detail::pass_blocks(n) + 1) {
        // These pointers stay valid because the vectors are sized in the initializer list and are
        // not resized afterwards.
        samples.max_at = max_at.data();
        samples.min_at = min_at.data();
        pass.max_at = block_max_at.data();
        pass.min_at = block_min_at.data();
        pass.counts = block_counts.data();
        pass.states = block_states.data();
        pass.crossings = block_crossings.data();
    }
    ~Work() {
        free_extr(extrema);
        free_local_mean(envelopes);
    }
    Vec lists(int count, const double *a) const { return Vec(a, a + count); }
    // Listed slots only: the drivers' writers may leave a candidate in the
    // slot after the last extremum.
    Vec minima() const {
        // Takes slots 0 to count + 1, appends the values without their two reserved slots, then
        // drops the two reserved times. Three minima thus give six numbers, the three times
        // followed by the three values, and one comparison covers both.
        Vec v = lists(extrema.min_count + 2, extrema.min_time);
        Vec w = lists(extrema.min_count + 2, extrema.min_value);
        v.insert(v.end(), w.begin() + 2, w.end());
        return Vec(v.begin() + 2, v.end());
    }
    Vec maxima() const {
        Vec v = lists(extrema.max_count + 2, extrema.max_time);
        Vec w = lists(extrema.max_count + 2, extrema.max_value);
        v.insert(v.end(), w.begin() + 2, w.end());
        return Vec(v.begin() + 2, v.end());
    }
    // Every listed extremum sits on the sample its index names.
    bool samples_match(const Vec &t, int mins, int maxs) const {
        // The counts are passed in because they must be those of the lists before mirroring;
        // boundary_conditions raises the record's counts but leaves the samples as they were.
        // Sample numbers must also rise strictly, so a duplicate or a swapped pair fails.
        if (samples.mins != mins || samples.maxs != maxs) return false;
        for (int j = 0; j < mins; ++j)
            if (extrema.min_time[2 + j] != t[min_at[j]] || (j > 0 && min_at[j] <= min_at[j - 1])) return false;
        for (int j = 0; j < maxs; ++j)
            if (extrema.max_time[2 + j] != t[max_at[j]] || (j > 0 && max_at[j] <= max_at[j - 1])) return false;
        return true;
    }
    extr_record extrema;
    local_mean_record envelopes;
    std::vector<int> max_at, min_at, block_max_at, block_min_at, block_counts, block_states, block_crossings;
    emd::detail::ExtremaSamples samples;
    emd::detail::PassScratch pass;
};

// Signals of many shapes: tones with noise, plateaus, uneven instants.
void make_signal(emdtest::Numbers &rng, int n, int shape, Vec &t, Vec &x) {
    auto u = [](emdtest::Numbers &g) { return g.symmetric(); };
    t.clear();
    x.clear();
    // Starting at 1e9 leaves fewer bits for the fractions of the instants, so a different order of
    // operations in the spline would show in the result.
    double at = shape == 2 || shape == 6 ? 1e9 : 0.0;
    for (int i = 0; i < n; ++i) {
        // Every step is at least 0.5, so the uneven instants still increase strictly.
        at += shape == 1 || shape == 6 ? 0.5 + std::fabs(u(rng)) : 1.0;
        t.push_back(at);
        double v = std::sin(0.9 * i) + 0.4 * std::sin(0.23 * i) + 0.1 * u(rng);
        // Rounding to whole numbers makes neighbouring samples equal now and then, which gives
        // runs of irregular length.
        if (shape == 3) v = std::round(3 * v);
        // The integer division gives samples 0, 1, 2 the same argument, then 3, 4, 5 the next one.
        // Neighbouring groups may round to the same value and form a longer run.
        if (shape == 5) v = std::round(2 * std::sin(0.3 * (i / 3)));  // plateaus of three samples
        if (shape == 7) {
            // Signed zeros, infinities and NaNs: the tests of `extr` hold for them too.
            const double odd[] = {0.0, -0.0, 1.0, -1.0, HUGE_VAL, -HUGE_VAL, std::nan("")};
            v = odd[rng.below(7)];
        }
        x.push_back(v);
    }
}

TEST(Sifting, FusedPassesMatchTheExportedChain) {
    emdtest::Numbers rng(23);
    // Sizes run 1, 8, 15 and so on up to 400, so signals too short for any inner extremum are
    // covered as well.
    for (int size = 1; size <= 400; size += 7) {
        for (int shape = 0; shape < 8; ++shape) {
            Vec t, x;
            make_signal(rng, size, shape, t, x);
            if (shape == 4) {
                // Flat tops: the maxima end before the last instant.
                if (size != 1) continue;
                // The fixed signal does not depend on size, so it is tested once. Its 13 samples
                // have five extrema, and it therefore leaves at the too-few check after the lists
                // have been compared.
                x = {0.5, 1, 1, 0, 1, 1, 0.2, 1, 1, 0.9, 0.8, 0.7, 0.6};
                t.clear();
                for (std::size_t i = 0; i < x.size(); ++i) t.push_back(static_cast<double>(i));
            }
            const int n = static_cast<int>(x.size());
            // The reference: every result of the fused passes is compared with what the exported
            // routines leave here.
            Work chain(n);
            extr(t.data(), x.data(), n, &chain.extrema);
            // The lists by blocks, with their samples.
            Work indexed(n);
            Vec zi(n);
            // One pass both copies x into zi and lists the extrema, so the copy has to be checked
            // as well as the lists.
            emd::detail::copy_and_find_extrema(t.data(), x.data(), zi.data(), n, indexed.extrema, indexed.samples,
                                               indexed.pass, emd::detail::Context{});
            ASSERT_TRUE(same_bits(zi, x));
            ASSERT_EQ(indexed.extrema.min_count, chain.extrema.min_count);
            ASSERT_EQ(indexed.extrema.max_count, chain.extrema.max_count);
            ASSERT_TRUE(same_bits(indexed.minima(), chain.minima()));
            ASSERT_TRUE(same_bits(indexed.maxima(), chain.maxima()));
            ASSERT_TRUE(indexed.samples_match(t, chain.extrema.min_count, chain.extrema.max_count));
            // With too few extrema there are no envelopes to compare, so such signals are tested
            // for their lists only.
            if (emd::detail::too_few_extrema(chain.extrema)) continue;

            // Mean and amplitude.
            Vec m1(n), a1(n);
            ASSERT_EQ(mean_and_amplitude(t.data(), x.data(), m1.data(), a1.data(), n, &chain.extrema, &chain.envelopes), 0);
            // mean_and_amplitude finds and mirrors the extrema itself. The fused path has these as
            // separate steps, so the lists must be extended here before the envelopes are formed.
            boundary_conditions(t.data(), zi.data(), n, &indexed.extrema);
            Vec m3(n), a3(n);
            // The record now holds the mirrored knots while the samples still number only the
            // extrema found, so there are four fewer samples than knots of each kind.
            emd::detail::envelopes_mean_amplitude(t.data(), n, indexed.extrema, indexed.samples, indexed.envelopes,
                                                  m3.data(), a3.data(), 0.05, indexed.pass, emd::detail::Context{});
            ASSERT_TRUE(same_bits(m1, m3)) << n << " " << shape;
            ASSERT_TRUE(same_bits(a1, a3)) << n << " " << shape;
            {
                // Samples that do not fit the knots are walked instant by instant.
                emd::detail::ExtremaSamples off = indexed.samples;
                // Only the counts of this copy change; its pointers still lead to the arrays of
                // indexed. A count of 1 no longer equals the number of knots less four, which
                // rules out the walk by sample numbers.
                off.maxs = off.mins = 1;
                Vec m4(n), a4(n);
                emd::detail::envelopes_mean_amplitude(t.data(), n, indexed.extrema, off, indexed.envelopes, m4.data(),
                                                      a4.data(), 0.05, indexed.pass, emd::detail::Context{});
                ASSERT_TRUE(same_bits(m1, m4)) << n << " " << shape;
                ASSERT_TRUE(same_bits(a1, a4)) << n << " " << shape;
            }

            // The mean subtracted as it is formed, with the extrema of the result.
            Vec z1 = x;
            for (int i = 0; i < n; ++i) z1[i] -= m1[i];
            // From here on chain.extrema lists the extrema of x minus the mean, and the lists of x
            // that it held are gone.
            extr(t.data(), z1.data(), n, &chain.extrema);
            Vec z4 = x;
            // The next lists need a record of their own: the knots in indexed.extrema are still
            // being read while the extrema of the result are written.
            Work inext(n);
            emd::detail::envelopes_subtract_mean(t.data(), n, indexed.extrema, indexed.samples, indexed.envelopes,
                                                 z4.data(), inext.extrema, inext.samples, inext.pass,
                                                 emd::detail::Context{});
            ASSERT_TRUE(same_bits(z1, z4)) << n << " " << shape;
            ASSERT_EQ(inext.extrema.min_count, chain.extrema.min_count);
            ASSERT_EQ(inext.extrema.max_count, chain.extrema.max_count);
            ASSERT_TRUE(same_bits(inext.minima(), chain.minima()));
            ASSERT_TRUE(same_bits(inext.maxima(), chain.maxima()));
            ASSERT_TRUE(inext.samples_match(t, chain.extrema.min_count, chain.extrema.max_count));

            // The mean subtracted from z with the extrema of the result.
            Vec z5 = x;
            // The mean is already complete in m1, so no knots are read and the lists in indexed
            // can be overwritten in place.
            emd::detail::subtract_and_find_extrema(t.data(), z5.data(), m1.data(), n, indexed.extrema,
                                                   indexed.samples, indexed.pass, emd::detail::Context{});
            ASSERT_TRUE(same_bits(z1, z5));
            ASSERT_TRUE(same_bits(indexed.minima(), chain.minima()));
            ASSERT_TRUE(same_bits(indexed.maxima(), chain.maxima()));
            ASSERT_TRUE(indexed.samples_match(t, chain.extrema.min_count, chain.extrema.max_count));
        }
    }
}

}  // namespace

namespace {

// Hand-made knots, the same for both envelopes, so that the mean is the
// spline itself: the indexed walk must evaluate every instant as
// `interpolation` does, also when a mirrored knot lies past the first listed
// extremum (then the walk goes instant by instant) and when the last knot
// falls on the last instant.
TEST(Sifting, IndexedWalkEvaluatesAsInterpolation) {
    // The knots are laid out as in a record: two mirrored, the extrema found, two mirrored. In the
    // first case 3, 6, 9, 12 are the extrema found, and the final knot 19 is the last of the 20
    // instants.
    struct Case {
        const char *name;
        Vec knots;
    };
    const Case cases[] = {
        {"mirrored knots in order", {-1, 1.5, 3, 6, 9, 12, 15, 19}},
        {"a mirrored knot past the first extremum", {-1, 4.5, 3, 6, 9, 12, 15, 19}},
        {"knots past the last instant", {-3, -1, 3, 6, 9, 12, 22, 25}},
    };
    const Vec values = {0.3, -1.2, 2.5, -0.7, 1.9, -2.2, 0.4, 1.1};
    const int n = 20;
    Vec t(n);
    for (int i = 0; i < n; ++i) t[i] = i;
    for (const Case &c : cases)
    for (const bool index_instants : {false, true}) {
        const int nk = static_cast<int>(c.knots.size());
        Work w(n);
        // Both settings are valid because t[i] equals i, so each case runs once reading the array
        // and once computing the instants.
        w.pass.index_instants = index_instants;
        for (int k = 0; k < nk; ++k) {
            // With upper and lower envelopes equal, half their sum is the spline value itself and
            // half their difference is 0, so no rounding hides a change in the spline.
            w.extrema.max_time[k] = w.extrema.min_time[k] = c.knots[k];
            w.extrema.max_value[k] = w.extrema.min_value[k] = values[k];
        }
        w.extrema.max_count = w.extrema.min_count = nk;
        // Two mirrored knots on each side are not samples of the signal: 8 knots leave 4 sample
        // numbers.
        const int found = nk - 4;
        // Instants equal sample numbers here, so the knot at 3 is sample 3 and the cast loses
        // nothing.
        for (int j = 0; j < found; ++j) w.max_at[j] = w.min_at[j] = static_cast<int>(c.knots[2 + j]);
        w.samples.maxs = w.samples.mins = found;

        Vec want(n), d2(nk), sweep(nk), mean(n), amplitude(n);
        // The expected values come from the exported spline routine on the same knots, including
        // the second case, where 4.5 comes before 3.
        interpolation(want.data(), c.knots.data(), values.data(), nk, t.data(), n, d2.data(), sweep.data());
        emd::detail::envelopes_mean_amplitude(t.data(), n, w.extrema, w.samples, w.envelopes, mean.data(),
                                              amplitude.data(), 0.05, w.pass, emd::detail::Context{});
        EXPECT_TRUE(same_bits(mean, want)) << c.name << (index_instants ? ", instants from the index" : "");
        EXPECT_EQ(amplitude, Vec(n, 0.0)) << c.name;
    }
}

}  // namespace

namespace {

// Instants 0, 1, ..., n - 1 computed from the index give the bits the array
// of them gives, over several blocks, with extrema on the edges of blocks
// and of the pieces a block is filled by.
TEST(Sifting, IndexInstantsGiveTheBitsOfTheArray) {
    // The length passes two whole blocks and ends in a partial one, so both block edges and a
    // short tail are walked.
    const int n = 2 * emd::detail::kPassBlock + 1500;
    Vec t(n), x(n);
    for (int i = 0; i < n; ++i) {
        t[i] = i;
        x[i] = std::sin(0.9 * i) + 0.4 * std::sin(0.023 * i);
    }
    // The sines stay within 1.4, so 3.0 stands above all its surroundings. Samples 511 and 512
    // form one run, as do the two on either side of the first block edge, so the finder must also
    // join a run across blocks.
    for (const int i : {511, 512, 1024, emd::detail::kPassBlock - 1, emd::detail::kPassBlock,
                        emd::detail::kPassBlock + 512, 2 * emd::detail::kPassBlock, n - 2})
        x[i] = 3.0;
    x[n - 1] = -3.0;  // a knot on the last instant

    Work array(n), index(n);
    // The flag alone separates the two runs: both get the same t, but this one computes each
    // instant from its number.
    index.pass.index_instants = true;
    Vec z_array(n), z_index(n);
    emd::detail::copy_and_find_extrema(t.data(), x.data(), z_array.data(), n, array.extrema, array.samples,
                                       array.pass, emd::detail::Context{});
    emd::detail::copy_and_find_extrema(t.data(), x.data(), z_index.data(), n, index.extrema, index.samples,
                                       index.pass, emd::detail::Context{});
    ASSERT_TRUE(same_bits(array.minima(), index.minima()));
    ASSERT_TRUE(same_bits(array.maxima(), index.maxima()));
    // Both lists need their mirrored knots before the envelopes are formed, and the exported
    // routine adds them to each from the same array.
    for (Work *w : {&array, &index}) boundary_conditions(t.data(), x.data(), n, &w->extrema);

    Vec m_array(n), a_array(n), m_index(n), a_index(n);
    const long long outside_array =
        emd::detail::envelopes_mean_amplitude(t.data(), n, array.extrema, array.samples, array.envelopes,
                                              m_array.data(), a_array.data(), 0.05, array.pass, emd::detail::Context{});
    const long long outside_index =
        emd::detail::envelopes_mean_amplitude(t.data(), n, index.extrema, index.samples, index.envelopes,
                                              m_index.data(), a_index.data(), 0.05, index.pass, emd::detail::Context{});
    // The returned value must not depend on where the instants come from, any more than the mean
    // and the amplitude do.
    EXPECT_EQ(outside_array, outside_index);
    EXPECT_TRUE(same_bits(m_array, m_index));
    EXPECT_TRUE(same_bits(a_array, a_index));

    Work array_next(n), index_next(n);
    index_next.pass.index_instants = true;
    // z_array still holds the copy of x made by the first pass and becomes x minus the mean. The
    // new lists go to a separate record because the old knots are still in use.
    emd::detail::envelopes_subtract_mean(t.data(), n, array.extrema, array.samples, array.envelopes, z_array.data(),
                                         array_next.extrema, array_next.samples, array.pass, emd::detail::Context{});
    emd::detail::envelopes_subtract_mean(t.data(), n, index.extrema, index.samples, index.envelopes, z_index.data(),
                                         index_next.extrema, index_next.samples, index.pass, emd::detail::Context{});
    EXPECT_TRUE(same_bits(z_array, z_index));
    EXPECT_TRUE(same_bits(array_next.minima(), index_next.minima()));
    EXPECT_TRUE(same_bits(array_next.maxima(), index_next.maxima()));
    // Checking against t shows that the computed instants were paired with the right sample
    // numbers, and not just that the two runs agree.
    EXPECT_TRUE(index_next.samples_match(t, array_next.extrema.min_count, array_next.extrema.max_count));
}

TEST(Sifting, OnlyTheSampleNumbersBitForBitAreIndexInstants) {
    const Vec plain = {0, 1, 2, 3, 4};
    EXPECT_TRUE(emd::detail::instants_are_indices(plain.data(), 5));
    // -0.0 compares equal to 0 but has other bits. Computing the instant from the index would give
    // +0.0, so the array has to be refused.
    EXPECT_FALSE(emd::detail::instants_are_indices(Vec{-0.0, 1, 2, 3, 4}.data(), 5));
    EXPECT_FALSE(emd::detail::instants_are_indices(Vec{1, 2, 3, 4, 5}.data(), 5));
    // Only the last instant differs, so the test has to reach the end of the array.
    EXPECT_FALSE(emd::detail::instants_are_indices(Vec{0, 1, 2, 3, 4.5}.data(), 5));
}

// The S-number criterion's sign changes, counted in the extrema passes: the
// count of zero_crossings, for any thread count, with signed zeros, NaNs,
// and changes on the blocks' edges; the lists as without the count.
TEST(Sifting, ExtremaPassesCountTheSignChangesOfZeroCrossings) {
    emdtest::Numbers rng(41);
    constexpr int kBlock = emd::detail::kPassBlock;
    // Sizes lie on both sides of 64 and of the block length, where a change between two samples
    // could be missed or counted twice at a seam.
    for (const int n : {1, 2, 3, 4, 7, 64, 65, 129, kBlock - 1, kBlock, kBlock + 1, kBlock + 2, 3 * kBlock + 5}) {
        for (int shape = 0; shape < 4; ++shape) {
            Vec x(n), m(n);
            for (int i = 0; i < n; ++i) {
                // NaNs of both signs are included, so a count that looked at the sign bit alone
                // would differ from one that compares values.
                const double odd[] = {0.0, -0.0, 1.0, -1.0, std::nan(""), -std::nan("")};
                x[i] = shape == 0   ? std::sin(0.37 * i) + 0.2 * rng.symmetric()
                       : shape == 1 ? odd[rng.below(6)]
                       : shape == 2 ? ((i % kBlock == 0 || i % kBlock == kBlock - 1) ? -1.0 : 1.0)  // on the edges
                                    : (i % 2 == 0 ? 1.0 : -1.0);  // a change at every sample
                m[i] = 0.5 * rng.symmetric();
            }
            // The signal after subtraction is formed plainly here and serves as the reference for
            // both the samples and the sign changes of the fused subtraction.
            Vec after = x;
            for (int i = 0; i < n; ++i) after[i] -= m[i];
            const long long expected = emd::detail::zero_crossings(x.data(), x.size(), 1);
            const long long expected_after = emd::detail::zero_crossings(after.data(), after.size(), 1);
            for (const int threads : {1, 3, 8}) {
                const emd::detail::Context context{threads, nullptr};
                Work plain(n), counted(n);
                Vec zp(n), zc(n);
                // No count can be -1, so a pass that fails to write its result is caught. It is
                // set again before each call for the same reason.
                long long crossings = -1;
                // The calls below pass a null pointer for the instants, which is possible only
                // because this flag has them computed from the index.
                plain.pass.index_instants = counted.pass.index_instants = true;
                emd::detail::copy_and_find_extrema(nullptr, x.data(), zp.data(), n, plain.extrema, plain.samples,
                                                   plain.pass, context);
                // The same pass with the count requested. Its lists are compared with those of
                // plain to show that counting does not disturb them.
                emd::detail::copy_and_find_extrema(nullptr, x.data(), zc.data(), n, counted.extrema, counted.samples,
                                                   counted.pass, context, &crossings);
                EXPECT_EQ(crossings, expected) << n << " " << shape << " " << threads;
                EXPECT_EQ(plain.minima(), counted.minima());
                EXPECT_EQ(plain.maxima(), counted.maxima());
                crossings = -1;
                // zc is still an exact copy of x, so the expected count is that of x again.
                emd::detail::find_extrema(nullptr, zc.data(), n, counted.extrema, counted.samples, counted.pass,
                                          context, &crossings);
                EXPECT_EQ(crossings, expected) << n << " " << shape << " " << threads;
                crossings = -1;
                // This call has to come last, because it replaces zc by the difference and the two
                // checks before it need the original samples.
                emd::detail::subtract_and_find_extrema(nullptr, zc.data(), m.data(), n, counted.extrema,
                                                       counted.samples, counted.pass, context, &crossings);
                EXPECT_EQ(crossings, expected_after) << n << " " << shape << " " << threads;
                EXPECT_TRUE(same_bits(zc, after));
            }
        }
    }
}

}  // namespace
