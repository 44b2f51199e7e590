// The shortcuts the cores take must give the exported routines' bits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "complex_records.h"
#include "core/complex/complex_core.h"
#include "core/complex/direction_records.h"
#include "parallel/complex_means.h"
#include "emd_c.h"

namespace {

// The sample indices the projections' mean keeps, n + 4 slots each.
struct Indices {
    explicit Indices(int slots) : max(static_cast<std::size_t>(slots)), min(static_cast<std::size_t>(slots)) {}
    emd::detail::ExtremaIndices view() { return {max.data(), min.data()}; }
    std::vector<int> max, min;
};

using emd::detail::Direction;
using emd::detail::phase_angle;
using emd_test::bits;

TEST(Direction, ProjectsBitForBitAsCrealeiphi) {
    emd_test::Lcg rng(3);
    std::vector<emd_complex> samples{{0.0, 0.0}, {-0.0, 1.0}, {1e300, -1e300}, {3e-310, 7e-312}, {1.0, -1.0}};
    for (int i = 0; i < 200; ++i)
        samples.push_back(emd_complex{(rng.uniform() - 0.5) * std::pow(10.0, rng.below(20) - 10),
                                      (rng.uniform() - 0.5) * std::pow(10.0, rng.below(20) - 10)});
    for (int nbphases : {1, 2, 3, 4, 5, 7, 16, 33, 64, 1000, 1 << 30}) {
        const int directions = nbphases > 64 ? 64 : nbphases;
        for (int k = 0; k < directions; ++k) {
            const double phi = phase_angle(k, nbphases);
            const Direction d = Direction::of(phi);
            for (const emd_complex &z : samples)
                ASSERT_EQ(bits(d.project(z)), bits(crealeiphi(phi, z)))
                    << "nbphases " << nbphases << " k " << k << " z " << z.re << " " << z.im;
        }
    }
}

TEST(Direction, AnglesCoverTheHalfTurnEvenly) {
    EXPECT_EQ(phase_angle(0, 4), 0.0);
    EXPECT_EQ(phase_angle(2, 4), 3.141592653589793 * 2.0 / 4.0);
    EXPECT_EQ(phase_angle(3, 7), 3.0 * 3.141592653589793 / 7.0);
}

TEST(ProjectWithExtrema, ListsWhatExtrFindsOnTheProjection) {
    emd_test::Lcg rng(29);
    for (int n = 0; n <= 50; ++n) {
        for (int trial = 0; trial < 6; ++trial) {
            std::vector<emd_complex> z(static_cast<std::size_t>(n));
            for (auto &s : z) s = emd_complex{double(rng.below(4)), double(rng.below(4))};
            const auto t = emd_test::instants(n, 1.0);
            const double phi = phase_angle(rng.below(4), 4);
            std::vector<double> proj(static_cast<std::size_t>(n) + 1, -1.0), expected_proj(proj);
            for (int i = 0; i < n; ++i) expected_proj[i] = crealeiphi(phi, z[i]);
            emd_test::RealExtrema fused(n + 4), plain(n + 4);
            emd::detail::project_with_extrema(t.data(), z.data(), Direction::of(phi), n, proj.data(), &fused.r);
            extr(t.data(), expected_proj.data(), n, &plain.r);
            for (int i = 0; i <= n; ++i) ASSERT_EQ(bits(proj[i]), bits(expected_proj[i])) << i;
            ASSERT_EQ(fused.r.min_count, plain.r.min_count);
            ASSERT_EQ(fused.r.max_count, plain.r.max_count);
            for (int s = 2; s < plain.r.min_count + 2; ++s) {
                EXPECT_EQ(fused.r.min_time[s], plain.r.min_time[s]);
                EXPECT_EQ(bits(fused.r.min_value[s]), bits(plain.r.min_value[s]));
            }
            for (int s = 2; s < plain.r.max_count + 2; ++s) {
                EXPECT_EQ(fused.r.max_time[s], plain.r.max_time[s]);
                EXPECT_EQ(bits(fused.r.max_value[s]), bits(plain.r.max_value[s]));
            }
        }
    }
}

}  // namespace

namespace {

// The drivers' forms of the two bivariate means give the exported
// routines' mean and amplitude bit for bit, while the exported routines
// leave the last direction's envelopes in the workspace.
TEST(DriverMeans, AreTheExportedMeansBitForBit) {
    emd_test::Lcg rng(57);
    for (int trial = 0; trial < 200; ++trial) {
        const int n = 3 + rng.below(120);
        std::vector<double> t(static_cast<std::size_t>(n));
        double tau = rng.uniform() * 10 - 5;
        for (auto &v : t) v = tau += 0.1 + rng.uniform() * (trial % 3 ? 1.0 : 0.0);
        std::vector<emd_complex> z(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            z[i] = trial % 2 ? emd_complex{double(rng.below(7)), double(rng.below(7))}
                             : emd_complex{std::cos(0.8 * t[i]) + 0.3 * rng.uniform(), std::sin(0.6 * t[i])};
        const int nbphases = 1 + rng.below(9);
        for (int algorithm = 1; algorithm <= 2; ++algorithm) {
            // The outputs start with other values: what the routines leave
            // in them (sums of the directions done, zeros when none) counts.
            std::vector<emd_complex> m1(z.size(), emd_complex{7.0, -7.0}), m2(m1);
            std::vector<double> a1(z.size(), 7.0), a2(a1);
            int r1 = 0, r2 = 0;
            emd::detail::Diagnostics diagnostics;
            Indices indices(n + 4);
            if (algorithm == 1) {
                emd_test::ComplexExtrema e1(n + 4), e2(n + 4);
                emd_test::ComplexWorkspace w1(n + 4), w2(n + 4);
                r1 = c_mean_and_amplitude(t.data(), z.data(), m1.data(), a1.data(), n, nbphases, &e1.r, &w1.w);
                r2 = emd::detail::curves_mean_and_amplitude(t.data(), z.data(), m2.data(), a2.data(), n, nbphases,
                                                            &e2.r, &w2.w, emd::detail::Context{1, &diagnostics});
                if (r1 == 0) {  // the envelope of the last direction, as interpolation draws it
                    std::vector<double> upper_re(z.size()), d2(static_cast<std::size_t>(n) + 4), sweep(d2);
                    interpolation(upper_re.data(), e1.r.max_time, e1.r.max_re, e1.r.max_count, t.data(), n,
                                  d2.data(), sweep.data());
                    for (int j = 0; j < n; ++j) ASSERT_EQ(bits(w1.w.upper_re[j]), bits(upper_re[j]));
                }
            } else {
                emd_test::RealExtrema e1(n + 4), e2(n + 4);
                emd_test::RealWorkspace w1(n + 4), w2(n + 4);
                r1 = c2_mean_and_amplitude(t.data(), z.data(), m1.data(), a1.data(), n, nbphases, &e1.r, &w1.w);
                r2 = emd::detail::projections_mean_and_amplitude(t.data(), z.data(), m2.data(), a2.data(), n, nbphases,
                                                                 &e2.r, &w2.w, indices.view(),
                                                                 emd::detail::Context{1, &diagnostics});
            }
            ASSERT_EQ(r1, r2) << "trial " << trial << " algorithm " << algorithm;
            for (int j = 0; j < n; ++j) {
                ASSERT_EQ(bits(m1[j].re), bits(m2[j].re)) << "trial " << trial << " algorithm " << algorithm;
                ASSERT_EQ(bits(m1[j].im), bits(m2[j].im)) << "trial " << trial << " algorithm " << algorithm;
                ASSERT_EQ(bits(a1[j]), bits(a2[j])) << "trial " << trial << " algorithm " << algorithm;
            }
        }
    }
}

}  // namespace

namespace {

// Compares the drivers' forms with the exported routines on one signal, for
// both algorithms and a few direction counts (1 and 3 divide by a
// non-power of two, 4 and 8 by a power of two).
void expect_driver_means_match(const std::vector<double> &t, const std::vector<emd_complex> &z,
                               const char *what) {
    const int n = static_cast<int>(z.size());
    for (int nbphases : {1, 3, 4, 8}) {
        for (int algorithm = 1; algorithm <= 2; ++algorithm) {
            // The outputs start with other values: what the routines leave
            // in them (sums of the directions done, zeros when none) counts.
            std::vector<emd_complex> m1(z.size(), emd_complex{7.0, -7.0}), m2(m1);
            std::vector<double> a1(z.size(), 7.0), a2(a1);
            int r1 = 0, r2 = 0;
            emd::detail::Diagnostics diagnostics;
            Indices indices(n + 4);
            if (algorithm == 1) {
                emd_test::ComplexExtrema e1(n + 4), e2(n + 4);
                emd_test::ComplexWorkspace w1(n + 4), w2(n + 4);
                r1 = c_mean_and_amplitude(t.data(), z.data(), m1.data(), a1.data(), n, nbphases, &e1.r, &w1.w);
                r2 = emd::detail::curves_mean_and_amplitude(t.data(), z.data(), m2.data(), a2.data(), n, nbphases,
                                                            &e2.r, &w2.w, emd::detail::Context{1, &diagnostics});
            } else {
                emd_test::RealExtrema e1(n + 4), e2(n + 4);
                emd_test::RealWorkspace w1(n + 4), w2(n + 4);
                r1 = c2_mean_and_amplitude(t.data(), z.data(), m1.data(), a1.data(), n, nbphases, &e1.r, &w1.w);
                r2 = emd::detail::projections_mean_and_amplitude(t.data(), z.data(), m2.data(), a2.data(), n, nbphases,
                                                                 &e2.r, &w2.w, indices.view(),
                                                                 emd::detail::Context{1, &diagnostics});
            }
            ASSERT_EQ(r1, r2) << what << " n " << n << " nbphases " << nbphases << " algorithm " << algorithm;
            for (int j = 0; j < n; ++j) {
                ASSERT_EQ(bits(m1[j].re), bits(m2[j].re))
                    << what << " n " << n << " nbphases " << nbphases << " algorithm " << algorithm << " j " << j;
                ASSERT_EQ(bits(m1[j].im), bits(m2[j].im))
                    << what << " n " << n << " nbphases " << nbphases << " algorithm " << algorithm << " j " << j;
                ASSERT_EQ(bits(a1[j]), bits(a2[j]))
                    << what << " n " << n << " nbphases " << nbphases << " algorithm " << algorithm << " j " << j;
            }
        }
    }
}

// Long signals walk the samples in several blocks, and knots fall on either
// side of the block boundaries; instants may be uneven or far from zero,
// and plateaus and repeated values change which samples are extrema.
TEST(DriverMeans, MatchOverBlocksUnevenAndLargeInstantsAndPlateaus) {
    emd_test::Lcg rng(91);
    struct Instants {
        const char *name;
        double start;
        bool uneven;
    };
    const Instants kinds[] = {{"even", 0.0, false}, {"uneven", -3.0, true}, {"near 1e9", 1e9, false},
                              {"uneven near 1e9", 1e9 + 0.5, true}};
    for (int n : {5, 9, 30, 511, 512, 513, 1024, 1025, 1801, 2600}) {
        for (const Instants &kind : kinds) {
            std::vector<double> t(static_cast<std::size_t>(n));
            double tau = kind.start;
            for (auto &v : t) v = tau += kind.uneven ? 0.25 + rng.uniform() * 2.0 : 1.0;
            for (int shape = 0; shape < 3; ++shape) {
                std::vector<emd_complex> z(static_cast<std::size_t>(n));
                for (int i = 0; i < n; ++i) {
                    const double s = static_cast<double>(i);
                    if (shape == 0)  // the standard complex signal
                        z[i] = emd_complex{std::cos(s / 8) + 0.5 * std::cos(-s / 1.2) + 0.02 * rng.uniform(),
                                           std::sin(s / 8) + 0.5 * std::sin(-s / 1.2)};
                    else if (shape == 1)  // small integers: plateaus and repeated values
                        z[i] = emd_complex{double(rng.below(4)), double(rng.below(3))};
                    else  // flat tops, and a flat end after the last extremum
                        z[i] = i > n - 4 ? emd_complex{0.25, 0.25}
                                         : emd_complex{std::floor(2 * std::sin(s / 3)), std::floor(2 * std::cos(s / 5))};
                }
                const std::string what = std::string(kind.name) + " shape " + std::to_string(shape);
                expect_driver_means_match(t, z, what.c_str());
                if (HasFatalFailure()) return;
            }
        }
    }
}

// Short signals end on a knot: the mirror puts the end sample among the
// knots, and with one mirrored knot per end it is the last knot itself.
TEST(DriverMeans, MatchOnShortSignalsEndingOnTheirLastKnot) {
    emd_test::Lcg rng(5);
    for (int trial = 0; trial < 400; ++trial) {
        const int n = 3 + rng.below(10);
        std::vector<double> t(static_cast<std::size_t>(n));
        double tau = trial % 2 ? 1e9 : 0.0;
        for (auto &v : t) v = tau += 1.0 + (trial % 3 == 0 ? rng.uniform() : 0.0);
        std::vector<emd_complex> z(static_cast<std::size_t>(n));
        for (auto &s : z) s = emd_complex{double(rng.below(5)) - 2.0, double(rng.below(5)) - 2.0};
        expect_driver_means_match(t, z, "short");
        if (HasFatalFailure()) return;
    }
}

}  // namespace

namespace {

// Both drivers' means of z with nbphases directions, on `threads` threads
// with records of their own for the directions (or none: one at a time).
struct SideBySide {
    int status[2];
    long long too_many[2];
    std::vector<emd_complex> mean[2];
    std::vector<double> amp[2];
};

SideBySide driver_means(const std::vector<emd_complex> &z, int nbphases, int threads, bool own_records) {
    const int n = static_cast<int>(z.size());
    const auto t = emd_test::instants(n, 1.0);
    SideBySide out{};
    for (int algorithm = 0; algorithm < 2; ++algorithm) {
        // Other values first: what the means leave in them counts.
        out.mean[algorithm].assign(z.size(), emd_complex{7.0, -7.0});
        out.amp[algorithm].assign(z.size(), 7.0);
        emd::detail::DirectionRecords more;
        if (own_records) EXPECT_TRUE(more.prepare(nbphases - 1, n + 4, algorithm == 0));
        emd::detail::Diagnostics diagnostics;
        if (algorithm == 0) {
            emd_test::ComplexExtrema e(n + 4);
            emd_test::ComplexWorkspace w(n + 4);
            out.status[0] = emd::detail::curves_mean_and_amplitude(t.data(), z.data(), out.mean[0].data(),
                                                                   out.amp[0].data(), n, nbphases, &e.r, &w.w,
                                                                   emd::detail::Context{threads, &diagnostics}, &more);
        } else {
            emd_test::RealExtrema e(n + 4);
            emd_test::RealWorkspace w(n + 4);
            Indices indices(n + 4);
            out.status[1] = emd::detail::projections_mean_and_amplitude(
                t.data(), z.data(), out.mean[1].data(), out.amp[1].data(), n, nbphases, &e.r, &w.w, indices.view(),
                emd::detail::Context{threads, &diagnostics}, &more);
        }
        out.too_many[algorithm] = diagnostics.too_many_extrema;
    }
    return out;
}

// Signals over several blocks of samples: a direction whose projection is
// a bare ramp has too few extrema; a fast oscillation gives lists past the
// spline's limit.
constexpr int kSideBySideSamples = 4 * 16384 + 3;

struct SideBySideCase {
    const char *name;
    int nbphases;
    int flat;           // the direction whose projection is a bare ramp, or -1
    double frequency;   // of the oscillation; 3.0 gives lists past the spline's limit
};

const SideBySideCase kSideBySideCases[] = {
    {"all directions", 4, -1, 0.2},   {"odd count", 5, -1, 0.2},
    {"second flat", 4, 1, 0.2},       {"first flat", 4, 0, 0.2},
    {"two groups", 20, -1, 0.2},      {"flat in the second group", 20, 17, 0.2},
    {"long lists", 3, -1, 3.0},       {"long lists, third flat", 4, 2, 3.0},
};

std::vector<emd_complex> side_by_side_signal(const SideBySideCase &c) {
    const int n = kSideBySideSamples;
    std::vector<emd_complex> z(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double s = static_cast<double>(i);
        const double wave = std::cos(c.frequency * s) + 0.3 * std::cos(0.013 * s);
        const double ramp = 1e-3 * s;
        if (c.flat < 0) {
            z[i] = emd_complex{wave, std::sin(c.frequency * s + 0.4)};
        } else if (c.flat == 0) {
            z[i] = emd_complex{ramp, wave};
        } else {
            // On direction `flat` the wave cancels to rounding and the ramp is left.
            const double phi = phase_angle(c.flat, c.nbphases);
            z[i] = emd_complex{wave, wave * (std::cos(phi) / std::sin(phi)) + ramp};
        }
    }
    return z;
}

// Directions solved side by side leave what one at a time leaves: the
// sums of the directions before the first without extrema enough (zeros
// when that is the first), its status, and the counts of long lists, on
// any number of threads, over several blocks of samples and across the
// groups of directions.
TEST(DriverMeans, DirectionsSideBySideLeaveTheSameBits) {
    const int n = kSideBySideSamples;
    for (const SideBySideCase &c : kSideBySideCases) {
        const std::vector<emd_complex> z = side_by_side_signal(c);
        const SideBySide one = driver_means(z, c.nbphases, 1, false);
        for (int algorithm = 0; algorithm < 2; ++algorithm)
            EXPECT_EQ(one.status[algorithm], c.flat < 0 ? 0 : 1) << c.name << " algorithm " << algorithm;
        if (c.frequency > 1.0) EXPECT_GT(one.too_many[0], 0) << c.name;
        for (int threads : {1, 2, 3, 8, 15}) {
            const SideBySide many = driver_means(z, c.nbphases, threads, true);
            for (int algorithm = 0; algorithm < 2; ++algorithm) {
                const std::string what =
                    std::string(c.name) + " threads " + std::to_string(threads) + " algorithm " +
                    std::to_string(algorithm);
                ASSERT_EQ(many.status[algorithm], one.status[algorithm]) << what;
                ASSERT_EQ(many.too_many[algorithm], one.too_many[algorithm]) << what;
                for (int j = 0; j < n; ++j) {
                    ASSERT_EQ(bits(many.mean[algorithm][j].re), bits(one.mean[algorithm][j].re)) << what << " j " << j;
                    ASSERT_EQ(bits(many.mean[algorithm][j].im), bits(one.mean[algorithm][j].im)) << what << " j " << j;
                    ASSERT_EQ(bits(many.amp[algorithm][j]), bits(one.amp[algorithm][j])) << what << " j " << j;
                }
            }
        }
    }
}

// The fixed ending's halves of both means on z: the candidate with its mean
// subtracted, and the status and counts of the mean and of the extrema
// alone.
struct Halves {
    int status[2], enough[2];
    long long too_many[2], enough_too_many[2];
    std::vector<emd_complex> sifted[2];
};

Halves fixed_halves(const std::vector<emd_complex> &z, int nbphases, int threads, bool own_records) {
    const int n = static_cast<int>(z.size());
    const auto t = emd_test::instants(n, 1.0);
    Halves out{};
    for (int algorithm = 0; algorithm < 2; ++algorithm) {
        // Whatever the mean array holds before must not show.
        std::vector<emd_complex> mean(z.size(), emd_complex{7.0, -7.0});
        out.sifted[algorithm] = z;
        emd_complex *const sifted = out.sifted[algorithm].data();
        emd::detail::DirectionRecords more;
        if (own_records) EXPECT_TRUE(more.prepare(nbphases - 1, n + 4, algorithm == 0));
        emd::detail::Diagnostics diagnostics, enough;
        emd::detail::PendingGroup pending;
        if (algorithm == 0) {
            emd_test::ComplexExtrema e(n + 4);
            emd_test::ComplexWorkspace w(n + 4);
            out.status[0] = emd::detail::curves_mean_ahead(t.data(), z.data(), mean.data(), n, nbphases, &e.r, &w.w,
                                                           emd::detail::Context{threads, &diagnostics}, &more, pending);
            if (out.status[0] == 0)
                emd::detail::subtract_pending_curves(t.data(), sifted, mean.data(), n, nbphases, pending,
                                                     emd::detail::Context{threads});
            out.enough[0] = emd::detail::curves_extrema_enough(t.data(), z.data(), n, nbphases, &e.r,
                                                               emd::detail::Context{threads, &enough}, &more);
        } else {
            emd_test::RealExtrema e(n + 4);
            emd_test::RealWorkspace w(n + 4);
            Indices indices(n + 4);
            out.status[1] = emd::detail::projections_mean_ahead(
                t.data(), z.data(), mean.data(), n, nbphases, &e.r, &w.w, indices.view(),
                emd::detail::Context{threads, &diagnostics}, &more, pending);
            if (out.status[1] == 0)
                emd::detail::subtract_pending_projections(t.data(), sifted, mean.data(), n, nbphases, pending,
                                                          emd::detail::Context{threads});
            out.enough[1] =
                emd::detail::projections_extrema_enough(t.data(), z.data(), n, nbphases, &e.r, &w.w, indices.view(),
                                                        emd::detail::Context{threads, &enough}, &more);
        }
        out.too_many[algorithm] = diagnostics.too_many_extrema;
        out.enough_too_many[algorithm] = enough.too_many_extrema;
    }
    return out;
}

// The fixed ending's mean, its last group summed as it is subtracted, takes
// from z exactly the full mean; its status and counts, and those of the
// extrema alone (all the candidate after the last iteration gets), are the
// full mean's: with long lists, with a direction out of extrema before,
// inside and after the first group, one at a time and side by side.
TEST(DriverMeans, FixedEndingHalvesAgreeWithTheFullMean) {
    const int n = kSideBySideSamples;
    for (const SideBySideCase &c : kSideBySideCases) {
        const std::vector<emd_complex> z = side_by_side_signal(c);
        const SideBySide full = driver_means(z, c.nbphases, 1, false);
        for (int threads : {1, 3, 15}) {
            for (bool own_records : {false, true}) {
                const Halves h = fixed_halves(z, c.nbphases, threads, own_records);
                for (int algorithm = 0; algorithm < 2; ++algorithm) {
                    const std::string what = std::string(c.name) + " threads " + std::to_string(threads) +
                                             (own_records ? " side by side" : "") + " algorithm " +
                                             std::to_string(algorithm);
                    ASSERT_EQ(h.status[algorithm], full.status[algorithm]) << what;
                    ASSERT_EQ(h.too_many[algorithm], full.too_many[algorithm]) << what;
                    ASSERT_EQ(h.enough[algorithm], full.status[algorithm]) << what;
                    ASSERT_EQ(h.enough_too_many[algorithm], full.too_many[algorithm]) << what;
                    if (full.status[algorithm] != 0) continue;
                    for (int j = 0; j < n; ++j) {
                        const emd_complex m = full.mean[algorithm][j];
                        ASSERT_EQ(bits(h.sifted[algorithm][j].re), bits(z[j].re - m.re)) << what << " j " << j;
                        ASSERT_EQ(bits(h.sifted[algorithm][j].im), bits(z[j].im - m.im)) << what << " j " << j;
                    }
                }
            }
        }
    }
}

}  // namespace
