// Masked sifting: a burst of a fast tone over a slow one, which ordinary
// sifting mixes into one IMF, comes apart with a mask between the two; the
// rows add up; the decomposition goes on by ordinary sifting once the
// masks run out; the refusals; the same bits for any thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "bits.h"
#include "emd.h"
#include "thread_table.h"

namespace {

using Vec = std::vector<double>;
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 1000.0;  // Hz

struct Burst {
    Vec fast, slow, x;
};

// A 60 Hz burst in two stretches (soft edges) over a 5 Hz tone, sampled at kRate.
Burst burst(std::size_t n) {
    Burst b{Vec(n), Vec(n), Vec(n)};
    auto on = [](double t, double from, double to) {
        return t < from || t > to ? 0.0 : std::pow(std::sin(kPi * (t - from) / (to - from)), 0.25);
    };
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        b.fast[i] = 0.8 * (on(t, 0.6, 1.3) + on(t, 2.2, 3.0)) * std::sin(2 * kPi * 60 * t);
        b.slow[i] = std::sin(2 * kPi * 5 * t + 0.3);
        b.x[i] = b.fast[i] + b.slow[i];
    }
    return b;
}

double correlation(const double *a, const Vec &b) {
    const std::size_t n = b.size();
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
    ma /= static_cast<double>(n), mb /= static_cast<double>(n);
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

struct Outcome {
    int status = EMD_OK;
    std::vector<Vec> rows;
    std::vector<int> iterations;
};

emd_options stopping_test() {
    emd_options o;
    emd_options_init(&o, EMD_STOPPING_TEST);
    return o;
}

emd_mask_options masks_of(const Vec &frequencies, double fs = 0.0) {
    emd_mask_options m;
    emd_mask_options_init(&m);
    m.masks = frequencies.empty() ? nullptr : frequencies.data();
    m.mask_count = static_cast<int>(frequencies.size());
    m.fs = fs;
    return m;
}

Outcome mask_sift(const Vec &x, const emd_options &o, const emd_mask_options &m, const double *t = nullptr,
                  int threads = 1) {
    Outcome out;
    emd_workspace *ws = nullptr;
    out.status = emd_workspace_create(&ws, x.size(), EMD_REAL, 0, threads);
    emd_result r{};
    if (out.status == EMD_OK) out.status = emd_mask_sift(ws, t, x.data(), &o, &m, &r);
    for (int k = 0; k < r.rows; ++k) {
        out.rows.emplace_back(r.imfs + k * x.size(), r.imfs + (k + 1) * x.size());
        out.iterations.push_back(r.iterations[k]);
    }
    emd_result_free(&r);
    emd_workspace_free(ws);
    return out;
}

Outcome decompose(const Vec &x, const emd_options &o) {
    Outcome out;
    emd_workspace *ws = nullptr;
    emd_workspace_create(&ws, x.size(), EMD_REAL, 0, 1);
    emd_result r{};
    out.status = emd_decompose(ws, nullptr, x.data(), &o, &r);
    for (int k = 0; k < r.rows; ++k) {
        out.rows.emplace_back(r.imfs + k * x.size(), r.imfs + (k + 1) * x.size());
        out.iterations.push_back(r.iterations[k]);
    }
    emd_result_free(&r);
    emd_workspace_free(ws);
    return out;
}

double reconstruction_error(const Outcome &d, const Vec &x) {
    double worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        double sum = 0;
        for (const Vec &row : d.rows) sum += row[i];
        worst = std::fmax(worst, std::fabs(sum - x[i]));
    }
    return worst;
}

TEST(MaskSift, SeparatesABurstThatOrdinarySiftingMixes) {
    const Burst b = burst(4000);
    const Outcome plain = decompose(b.x, stopping_test());
    ASSERT_EQ(plain.status, EMD_OK);
    EXPECT_LT(correlation(plain.rows[0].data(), b.fast), 0.8);
    EXPECT_GT(correlation(plain.rows[0].data(), b.slow), 0.3);  // pieces of the slow tone

    Vec t(b.x.size());
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<double>(i) / kRate;
    const Vec mask{20.0};  // Hz, between the two tones
    struct Case {
        const char *what;
        double fs;
        const double *t;
        int phases;
    } cases[] = {{"fs", kRate, nullptr, 2}, {"instants in seconds", 0.0, t.data(), 2}, {"four phases", kRate, nullptr, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        emd_mask_options m = masks_of(mask, c.fs);
        m.phases = c.phases;
        const Outcome d = mask_sift(b.x, stopping_test(), m, c.t);
        ASSERT_EQ(d.status, EMD_OK);
        ASSERT_GE(d.rows.size(), 3u);
        EXPECT_GE(correlation(d.rows[0].data(), b.fast), 0.95);
        EXPECT_GE(correlation(d.rows[1].data(), b.slow), 0.95);
        EXPECT_GT(d.iterations[0], 0);
        EXPECT_EQ(d.iterations.back(), 0);
        EXPECT_LT(reconstruction_error(d, b.x), 1e-12);
    }
}

TEST(MaskSift, AutomaticMasksTakeTheBurstFirst) {
    const Burst b = burst(4000);
    const Outcome d = mask_sift(b.x, stopping_test(), masks_of({}, kRate));
    ASSERT_EQ(d.status, EMD_OK);
    ASSERT_GE(d.rows.size(), 3u);
    EXPECT_GE(correlation(d.rows[0].data(), b.fast), 0.95);
    EXPECT_LT(reconstruction_error(d, b.x), 1e-12);
}

// After the masks, the rest is what emd_decompose makes of the residue they
// leave; nb_imfs counts masked and ordinary IMFs alike.
TEST(MaskSift, OrdinarySiftingOnceTheMasksRunOut) {
    const Burst b = burst(4000);
    const Outcome d = mask_sift(b.x, stopping_test(), masks_of({20.0}, kRate));
    ASSERT_EQ(d.status, EMD_OK);
    Vec residue = b.x;
    for (std::size_t i = 0; i < residue.size(); ++i) residue[i] -= d.rows[0][i];
    const Outcome rest = decompose(residue, stopping_test());
    ASSERT_EQ(rest.rows.size() + 1, d.rows.size());
    for (std::size_t k = 0; k < rest.rows.size(); ++k) {
        EXPECT_TRUE(emdtest::same_bits(rest.rows[k], d.rows[k + 1])) << "row " << k + 1;
        EXPECT_EQ(rest.iterations[k], d.iterations[k + 1]);
    }

    emd_options one = stopping_test();
    one.nb_imfs = 1;
    const Outcome only = mask_sift(b.x, one, masks_of({20.0, 8.0}, kRate));
    ASSERT_EQ(only.rows.size(), 2u);
    EXPECT_TRUE(emdtest::same_bits(only.rows[0], d.rows[0]));
    EXPECT_TRUE(emdtest::same_bits(only.rows[1], residue));
}

TEST(MaskSift, RefusesBadMasksAndComputesNothing) {
    const Burst b = burst(400);
    Vec t(b.x.size());
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = 2.0 * static_cast<double>(i);  // Nyquist 0.25
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
    struct Case {
        const char *what;
        Vec masks;
        Vec amplitudes;
        double fs;
        bool with_t;
        int phases;
        int status;
    } cases[] = {
        {"frequency 0", {0.0}, {}, 0, false, 2, EMD_ERR_ARGUMENT},
        {"negative frequency", {20.0, -1.0}, {}, kRate, false, 2, EMD_ERR_ARGUMENT},
        {"NaN frequency", {nan}, {}, 0, false, 2, EMD_ERR_ARGUMENT},
        {"infinite frequency", {inf}, {}, 0, false, 2, EMD_ERR_ARGUMENT},
        {"above fs / 2", {500.5}, {}, kRate, false, 2, EMD_ERR_ARGUMENT},
        {"at fs / 2", {500.0}, {}, kRate, false, 2, EMD_OK},
        {"above half a sample's rate", {0.51}, {}, 0, false, 2, EMD_ERR_ARGUMENT},
        {"above half the mean rate of t", {0.26}, {}, 0, true, 2, EMD_ERR_ARGUMENT},
        {"below half the mean rate of t", {0.24}, {}, 0, true, 2, EMD_OK},
        {"negative amplitude", {0.1}, {-1.0}, 0, false, 2, EMD_ERR_ARGUMENT},
        {"NaN amplitude", {0.1, 0.05}, {1.0, nan}, 0, false, 2, EMD_ERR_ARGUMENT},
        {"infinite amplitude", {0.1}, {inf}, 0, false, 2, EMD_ERR_ARGUMENT},
        {"zero amplitude", {0.1}, {0.0}, 0, false, 2, EMD_OK},
        {"amplitudes neither 1 nor one per mask", {0.1, 0.05, 0.02}, {1.0, 2.0}, 0, false, 2, EMD_ERR_ARGUMENT},
        {"two amplitudes, automatic masks", {}, {1.0, 2.0}, 0, false, 2, EMD_ERR_ARGUMENT},
        {"one amplitude, automatic masks", {}, {1.0}, 0, false, 2, EMD_OK},
        {"negative fs", {}, {}, -1.0, false, 2, EMD_ERR_ARGUMENT},
        {"infinite fs", {}, {}, inf, false, 2, EMD_ERR_ARGUMENT},
        {"fs and t", {}, {}, kRate, true, 2, EMD_ERR_ARGUMENT},
        {"one phase", {0.1}, {}, 0, false, 1, EMD_ERR_ARGUMENT},
        {"65 phases", {0.1}, {}, 0, false, 65, EMD_ERR_ARGUMENT},
        {"64 phases", {0.1}, {}, 0, false, 64, EMD_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        emd_mask_options m = masks_of(c.masks, c.fs);
        m.amplitudes = c.amplitudes.empty() ? nullptr : c.amplitudes.data();
        m.amplitude_count = static_cast<int>(c.amplitudes.size());
        m.phases = c.phases;
        const Outcome d = mask_sift(b.x, stopping_test(), m, c.with_t ? t.data() : nullptr);
        EXPECT_EQ(d.status, c.status);
        if (c.status != EMD_OK) EXPECT_TRUE(d.rows.empty());
        if (c.status == EMD_OK) EXPECT_LT(reconstruction_error(d, b.x), 1e-12);
    }

    // The records and the workspace, as emd_decompose judges them.
    const Vec mask{0.1};
    emd_mask_options m = masks_of(mask);
    m.mask_count = -1;
    EXPECT_EQ(mask_sift(b.x, stopping_test(), m).status, EMD_ERR_ARGUMENT);
    m = masks_of(mask);
    m.masks = nullptr;
    EXPECT_EQ(mask_sift(b.x, stopping_test(), m).status, EMD_ERR_ARGUMENT);
    m = masks_of(mask);
    m.size = sizeof m + 8;
    EXPECT_EQ(mask_sift(b.x, stopping_test(), m).status, EMD_ERR_OPTIONS);
    emd_options bad = stopping_test();
    bad.max_iterations = 0;
    EXPECT_EQ(mask_sift(b.x, bad, masks_of({0.1})).status, EMD_ERR_ARGUMENT);
    emd_workspace *complex = nullptr;
    ASSERT_EQ(emd_workspace_create(&complex, b.x.size(), EMD_COMPLEX_CURVES, 4, 1), EMD_OK);
    emd_result r{};
    m = masks_of(mask);
    const emd_options o = stopping_test();
    EXPECT_EQ(emd_mask_sift(complex, nullptr, b.x.data(), &o, &m, &r), EMD_ERR_WORKSPACE);
    EXPECT_EQ(r.rows, 0);
    EXPECT_EQ(r.imfs, nullptr);
    EXPECT_EQ(emd_mask_sift(complex, nullptr, b.x.data(), &o, nullptr, &r), EMD_ERR_ARGUMENT);
    emd_workspace_free(complex);

    // Caller-owned rows: too few for the bound, refused; enough, filled.
    emd_workspace *ws = nullptr;
    ASSERT_EQ(emd_workspace_create(&ws, b.x.size(), EMD_REAL, 0, 1), EMD_OK);
    const int bound = emd_rows_bound(b.x.size(), o.nb_imfs);
    std::vector<double> rows(static_cast<std::size_t>(bound) * b.x.size());
    std::vector<int> counts(static_cast<std::size_t>(bound));
    emd_result mine{rows.data(), counts.data(), bound - 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(emd_mask_sift(ws, nullptr, b.x.data(), &o, &m, &mine), EMD_ERR_CAPACITY);
    EXPECT_EQ(mine.rows, 0);
    mine.capacity = bound;
    ASSERT_EQ(emd_mask_sift(ws, nullptr, b.x.data(), &o, &m, &mine), EMD_OK);
    const Outcome owned = mask_sift(b.x, o, m);
    ASSERT_EQ(static_cast<std::size_t>(mine.rows), owned.rows.size());
    EXPECT_TRUE(emdtest::same_bits(rows.data(), owned.rows[0].data(), b.x.size()));
    emd_workspace_free(ws);
}

// Stopped by the progress callback: the IMFs so far and the residue they
// leave, which still add up to the signal.
TEST(MaskSift, StopsWhereTheCallbackAsks) {
    const Burst b = burst(4000);
    emd_options o = stopping_test();
    int calls = 0, last_imf = 0;
    struct Seen {
        int *calls, *last_imf;
    } seen{&calls, &last_imf};
    o.progress = [](void *user, int imf, int) {
        auto &s = *static_cast<Seen *>(user);
        *s.last_imf = imf;
        return ++*s.calls >= 12 ? 1 : 0;
    };
    o.progress_user = &seen;
    const Outcome d = mask_sift(b.x, o, masks_of({20.0, 8.0}, kRate));
    EXPECT_EQ(d.status, EMD_STOPPED);
    EXPECT_EQ(static_cast<int>(d.rows.size()), last_imf);  // the IMFs before the one stopped, and the residue
    EXPECT_LT(reconstruction_error(d, b.x), 1e-12);
}

TEST(MaskSift, SameBitsForAnyThreadCount) {
    const Burst b = burst(40000);  // several blocks of the passes
    emd_options o = stopping_test();
    o.nb_imfs = 4;
    const Vec amplitudes{0.8, 0.5};
    const Vec frequencies{20.0, 8.0};
    emd_mask_options given = masks_of(frequencies, kRate);
    given.amplitudes = amplitudes.data();
    given.amplitude_count = 2;
    for (const emd_mask_options &m : {given, masks_of({}, kRate)}) {
        const Outcome one = mask_sift(b.x, o, m, nullptr, 1);
        ASSERT_EQ(one.status, EMD_OK);
        for (int threads : emdtest::thread_table({2, 7, 15}, {3})) {
            SCOPED_TRACE(threads);
            const Outcome many = mask_sift(b.x, o, m, nullptr, threads);
            ASSERT_EQ(many.rows.size(), one.rows.size());
            for (std::size_t k = 0; k < one.rows.size(); ++k) EXPECT_TRUE(emdtest::same_bits(one.rows[k], many.rows[k]));
            EXPECT_EQ(many.iterations, one.iterations);
        }
    }
}

}  // namespace
