// The once-per-IMF checks over arrays of many blocks: the same answers on
// one thread and on many, wherever in the array the deciding sample sits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "driver/residue.h"
#include "parallel/array_passes.h"

namespace emd::detail {
namespace {

constexpr std::size_t kCount = 5 * kArrayBlock + 123;

std::vector<double> ramp() {
    std::vector<double> r(kCount);
    for (std::size_t i = 0; i < kCount; ++i) r[i] = 1.0 + static_cast<double>(i % 1000);
    return r;
}

TEST(ResidueChecks, AnswersDoNotDependOnThreads) {
    // Where the one sample that decides sits: the first block, a block
    // edge, the last block's last sample.
    for (const std::size_t at : {std::size_t{0}, 3 * kArrayBlock - 1, 3 * kArrayBlock, kCount - 1}) {
        for (const int threads : {1, 4, 15}) {
            const std::vector<double> residue = ramp();
            std::vector<double> imf(kCount, 0.0);

            // Only a speck below the residue's rounding: negligible.
            imf[at] = 1e-20;
            EXPECT_TRUE(negligible_imf(imf.data(), residue.data(), kCount, threads));
            // A NaN that would reach a sample is never negligible.
            imf[at] = NAN;
            EXPECT_FALSE(negligible_imf(imf.data(), residue.data(), kCount, threads));

            // One sample changed by a whole unit: subtracted everywhere.
            imf[at] = 1.0;
            std::vector<double> r = residue;
            EXPECT_TRUE(subtract_imf(r.data(), imf.data(), kCount, threads));
            EXPECT_EQ(r[at], residue[at] - 1.0);
            // A change below every sample's last bit leaves the residue
            // as it was, and says so.
            imf[at] = 1e-300;
            r = residue;
            EXPECT_FALSE(subtract_imf(r.data(), imf.data(), kCount, threads));
            EXPECT_EQ(r, residue);

            // The history tells a residue it had from one differing in a
            // single sample, and the hashes are the same for any threads.
            ResidueHistory history, one;
            EXPECT_FALSE(history.seen_before(residue.data(), kCount, threads));
            r = residue;
            r[at] = -r[at];
            EXPECT_FALSE(history.seen_before(r.data(), kCount, threads));
            EXPECT_TRUE(history.seen_before(residue.data(), kCount, threads));
            EXPECT_FALSE(one.seen_before(r.data(), kCount, 1));
            EXPECT_TRUE(one.seen_before(r.data(), kCount, threads));

            // Subtracting with the hash formed on the way, the new residue
            // also left in the IMF's own array: the bits and the hash of
            // the separate passes.
            imf[at] = 0.25;
            std::vector<double> separate = residue;
            ASSERT_TRUE(subtract_imf(separate.data(), imf.data(), kCount, 1));
            std::vector<double> fused = residue, in_place = imf;
            EXPECT_TRUE(imf_changes_residue(fused.data(), imf.data(), kCount, threads));
            const unsigned long long h =
                subtract_imf_and_hash(fused.data(), in_place.data(), in_place.data(), kCount, threads);
            EXPECT_EQ(fused, separate);
            EXPECT_EQ(in_place, separate);
            EXPECT_EQ(h, ResidueHistory::hash(separate.data(), kCount, 1));
        }
    }
}

TEST(ResidueChecks, CopyOverBlocks) {
    const std::vector<double> from = ramp();
    std::vector<double> to(kCount, 0.0);
    copy_doubles(to.data(), from.data(), kCount, 8);
    EXPECT_EQ(to, from);
}

}  // namespace
}  // namespace emd::detail
