// The multivariate decomposition through include/emd.h.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "emd.h"
#include "thread_table.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A copy of a result that outlives the library's buffers. Sample i of a channel in a row is at
// (row * channels + channel) * n + i. When status is an error, rows stays 0 and both vectors stay
// empty.
struct Rows {
    int status = 0;
    int rows = 0;
    std::vector<double> values;  // rows x channels x n
    std::vector<int> iterations;
};

// Makes a workspace for this one call, decomposes, copies the rows out and frees everything, so
// calls share no state. A failure of either step is returned in status, and callers must check it
// before reading values.
Rows decompose(const std::vector<double> &x, int channels, const emd_multivariate_options &o, int threads = 1,
               const double *t = nullptr) {
    // x holds the channels one after the other, so 1000 values in 2 channels give n = 500.
    // channels must not be 0.
    const size_t n = x.size() / static_cast<size_t>(channels);
    emd_workspace *ws = nullptr;
    Rows out;
    out.status = emd_multivariate_workspace_create(&ws, n, channels, threads);
    if (out.status != EMD_OK) return out;
    emd_result r{};
    out.status = emd_decompose_multivariate(ws, t, x.data(), &o, &r);
    // The result's pointers are read only after success.
    if (out.status == EMD_OK) {
        out.rows = r.rows;
        out.values.assign(r.imfs, r.imfs + static_cast<size_t>(r.rows) * x.size());
        out.iterations.assign(r.iterations, r.iterations + r.rows);
    }
    emd_result_free(&r);
    emd_workspace_free(ws);
    return out;
}

emd_multivariate_options fixed(int iterations = 10) {
    emd_multivariate_options o;
    emd_multivariate_options_init(&o, EMD_FIXED_ITERATIONS);
    o.iterations = iterations;
    return o;
}

emd_multivariate_options stopping() {
    emd_multivariate_options o;
    emd_multivariate_options_init(&o, EMD_STOPPING_TEST);
    return o;
}

// Channel c: a shared 40-sample tone, a slow tone of its own, a trend.
std::vector<double> tones(int channels, int n) {
    std::vector<double> x(static_cast<size_t>(channels) * n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            x[static_cast<size_t>(c) * n + i] = (1.0 + 0.3 * c) * std::sin(2 * kPi * i / 40.0) +
                                                2.0 * std::sin(2 * kPi * i / (300.0 + 50.0 * c) + c) +
                                                0.001 * c * i;
    return x;
}

// A uniform white noise, fixed by its seed.
std::vector<double> white(int channels, int n, unsigned seed) {
    std::vector<double> x(static_cast<size_t>(channels) * n);
    // The generator is written out here instead of using a standard distribution, whose values may
    // differ between libraries. One sequence runs through all channels, so each channel gets a
    // different stretch of it.
    unsigned long long s = seed * 2654435761ULL + 1;
    for (double &v : x) {
        // The product wraps modulo 2^64, which is well defined for unsigned integers.
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        // The upper 53 bits divided by 2^53 give a value from 0 up to but not including 1, exact
        // in a double; the shift by 0.5 centres it on zero.
        v = static_cast<double>(s >> 11) / 9007199254740992.0 - 0.5;
    }
    return x;
}

// Zero crossings per sample of one row and channel.
double crossing_rate(const Rows &r, int row, int channel, int n, int channels) {
    // Row 2, channel 1 of 4 channels with n = 4000 starts at (2 * 4 + 1) * 4000 = 36000.
    const double *p = r.values.data() + (static_cast<size_t>(row) * channels + channel) * n;
    int crossings = 0;
    // Zero counts as positive: -1, 0, 1 is one crossing and 1, 0, 1 is none.
    for (int i = 1; i < n; ++i) crossings += (p[i - 1] < 0) != (p[i] < 0);
    return static_cast<double>(crossings) / n;
}

TEST(Multivariate, RowsAddUpToTheSignal) {
    struct Case {
        const char *name;
        int channels, n;
        emd_multivariate_options options;
    };
    emd_multivariate_options noisy = fixed();
    // The noise channels take part in the sifting but not in the rows, which still hold only the
    // signal's 3 channels and must add up to them.
    noisy.noise_channels = 2;
    emd_multivariate_options few = fixed(4);
    few.ndirs = 3;
    const Case cases[] = {
        {"one channel", 1, 1200, fixed()},  {"two channels", 2, 1500, fixed()},
        {"five, stopping test", 5, 1000, stopping()}, {"noise channels", 3, 900, noisy},
        {"three directions", 4, 700, few},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> x = tones(c.channels, c.n);
        const Rows r = decompose(x, c.channels, c.options);
        ASSERT_EQ(r.status, EMD_OK);
        ASSERT_GE(r.rows, 2);
        // The last row is the residue, which is not sifted and so reports 0 iterations.
        EXPECT_EQ(r.iterations.back(), 0);
        for (size_t i = 0; i < x.size(); ++i) {
            double sum = 0;
            for (int k = 0; k < r.rows; ++k) sum += r.values[static_cast<size_t>(k) * x.size() + i];
            ASSERT_NEAR(sum, x[i], 1e-9) << "at " << i;
        }
    }
}

TEST(Multivariate, OneChannelGivesTheRealDecompositionsRows) {
    const int n = 2000;
    const std::vector<double> x = tones(1, n);
    const Rows r = decompose(x, 1, fixed());
    ASSERT_EQ(r.status, EMD_OK);
    emd_workspace *ws = nullptr;
    ASSERT_EQ(emd_workspace_create(&ws, n, EMD_REAL, 0, 1), EMD_OK);
    emd_options o;
    emd_options_init(&o, EMD_FIXED_ITERATIONS);
    emd_result real{};
    ASSERT_EQ(emd_decompose(ws, nullptr, x.data(), &o, &real), EMD_OK);
    // A difference here does not end the test, so the loop below stops at the smaller count to
    // stay inside both results.
    EXPECT_EQ(r.rows, real.rows);
    // Every direction is the signal itself (or its negative): the same
    // envelopes, the same mean, up to rounding.
    for (int k = 0; k < std::min(r.rows, real.rows); ++k)
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(r.values[static_cast<size_t>(k) * n + i], real.imfs[static_cast<size_t>(k) * n + i], 1e-6)
                << "row " << k << " sample " << i;
    emd_result_free(&real);
    emd_workspace_free(ws);
}

TEST(Multivariate, ASharedToneLandsInOneImfInEveryChannel) {
    // The 40-sample tone is the fastest oscillation of every channel (with
    // its own amplitude in each): the first IMF of every channel is that
    // tone, and the slower tones of their own are left to the later rows.
    const int n = 3000, channels = 3;
    const std::vector<double> x = tones(channels, n);
    const Rows r = decompose(x, channels, fixed());
    ASSERT_EQ(r.status, EMD_OK);
    for (int c = 0; c < channels; ++c) {
        SCOPED_TRACE(c);
        const double *imf = r.values.data() + static_cast<size_t>(c) * n;
        double error = 0;
        // The first and last 200 samples, five periods of the tone, are left out because envelopes
        // are least reliable near the ends of a signal.
        for (int i = 200; i < n - 200; ++i) {
            const double tone = (1.0 + 0.3 * c) * std::sin(2 * kPi * i / 40.0);
            error = std::max(error, std::fabs(imf[i] - tone));
        }
        // The tolerance is 5 % of the channel's amplitude: channel 2 has amplitude 1.6 and may be
        // off by less than 0.08.
        EXPECT_LT(error, 0.05 * (1.0 + 0.3 * c));
    }
}

TEST(Multivariate, NoiseAssistedImfsAgreeAcrossChannels) {
    const int n = 4000, channels = 4;
    const std::vector<double> x = white(channels, n, 7);
    emd_multivariate_options o = fixed();
    o.noise_channels = 4;
    o.nb_imfs = 5;
    o.seed = 3;
    const Rows r = decompose(x, channels, o);
    ASSERT_EQ(r.status, EMD_OK);
    // The five IMFs asked for and the residue.
    ASSERT_EQ(r.rows, 6);
    for (int k = 0; k < 5; ++k) {
        // A rate lies below 1, since n samples have at most n - 1 crossings, so the first channel
        // replaces both starting values unless it has none.
        double lo = 1, hi = 0;
        for (int c = 0; c < channels; ++c) {
            const double rate = crossing_rate(r, k, c, n, channels);
            lo = std::min(lo, rate);
            hi = std::max(hi, rate);
        }
        // Rates of 0.25 and 0.30 pass with a ratio of 1.2; 0.25 and 0.33 do not. A channel without
        // crossings makes the ratio infinite or NaN, and either fails.
        EXPECT_LT(hi / lo, 1.25) << "IMF " << k + 1;
    }
}

TEST(Multivariate, SameBitsForAnyThreadCount) {
    struct Case {
        const char *name;
        int channels, n;
        emd_multivariate_options options;
    };
    emd_multivariate_options few = fixed();
    few.nb_imfs = 3;
    emd_multivariate_options test = stopping();
    test.nb_imfs = 2;
    test.max_iterations = 40;
    emd_multivariate_options noisy = few;
    // With the signal's 2 channels this makes 5 channels of 14000 samples, 70000 values; the
    // signal alone has 28000.
    noisy.noise_channels = 3;
    // Two directions: few lists, whose splines are solved in panels of
    // channels side by side.
    emd_multivariate_options two = few;
    two.ndirs = 2;
    // Large enough to be shared (65536 samples times channels), a few
    // blocks of the evaluation (16384 / N samples) each.
    const Case cases[] = {
        {"fixed", 6, 12000, few},
        {"stopping test", 3, 24000, test},
        {"noise channels", 2, 14000, noisy},
        {"panels", 8, 9000, two},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> x = tones(c.channels, c.n);
        const Rows one = decompose(x, c.channels, c.options, 1);
        ASSERT_EQ(one.status, EMD_OK);
        for (int threads : emdtest::thread_table({3, 0}, {3})) {
            const Rows many = decompose(x, c.channels, c.options, threads);
            ASSERT_EQ(many.status, EMD_OK);
            // Asserted before the bytes are compared, because the length below is taken from the
            // single-threaded run.
            ASSERT_EQ(many.rows, one.rows);
            EXPECT_EQ(many.iterations, one.iterations);
            EXPECT_EQ(std::memcmp(many.values.data(), one.values.data(), one.values.size() * sizeof(double)), 0)
                << threads << " threads";
        }
    }
}

TEST(Multivariate, RefusesBadInput) {
    emd_workspace *ws = nullptr;
    EXPECT_EQ(emd_multivariate_workspace_create(&ws, 100, 0, 1), EMD_ERR_ARGUMENT);
    EXPECT_EQ(ws, nullptr);
    EXPECT_EQ(emd_multivariate_workspace_create(&ws, 0, 2, 1), EMD_ERR_SIZE);
    EXPECT_EQ(emd_multivariate_workspace_create(&ws, 100, 2, -1), EMD_ERR_ARGUMENT);

    std::vector<double> x = tones(2, 500);
    struct Case {
        const char *name;
        emd_multivariate_options options;
        int status;
    };
    // Starts from valid options and applies one change, so the refusal can only come from what the
    // case altered. The threshold and max_iterations cases also switch the ending to the stopping
    // test, the one these two fields belong to.
    auto with = [](auto change) {
        emd_multivariate_options o = fixed();
        change(o);
        return o;
    };
    const Case cases[] = {
        {"negative directions", with([](auto &o) { o.ndirs = -1; }), EMD_ERR_ARGUMENT},
        {"negative noise channels", with([](auto &o) { o.noise_channels = -1; }), EMD_ERR_ARGUMENT},
        {"NaN noise", with([](auto &o) { o.noise_channels = 1, o.noise = NAN; }), EMD_ERR_ARGUMENT},
        {"negative iterations", with([](auto &o) { o.iterations = -1; }), EMD_ERR_ARGUMENT},
        {"threshold 1", with([](auto &o) { o.ending = EMD_STOPPING_TEST, o.threshold = 1; }), EMD_ERR_ARGUMENT},
        {"no iterations", with([](auto &o) { o.ending = EMD_STOPPING_TEST, o.max_iterations = 0; }),
         EMD_ERR_ARGUMENT},
        {"unknown ending", with([](auto &o) { o.ending = 7; }), EMD_ERR_ARGUMENT},
        {"a record not made by its init", with([](auto &o) { o.size = 1; }), EMD_ERR_OPTIONS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decompose(x, 2, c.options).status, c.status);
    }
    // Index 700 is sample 200 of the second channel, so a check of the first channel alone would
    // miss it.
    x[700] = NAN;
    EXPECT_EQ(decompose(x, 2, fixed()).status, EMD_ERR_SAMPLES);

    // A real workspace for a multivariate call and the other way round.
    ASSERT_EQ(emd_workspace_create(&ws, 500, EMD_REAL, 0, 1), EMD_OK);
    emd_multivariate_options o = fixed();
    emd_result r{};
    // The length of 500 and the options are valid, so the kind of workspace is at fault. x still
    // holds its NaN, yet the workspace error is expected, so it has to be found before the samples
    // are judged.
    EXPECT_EQ(emd_decompose_multivariate(ws, nullptr, x.data(), &o, &r), EMD_ERR_WORKSPACE);
    emd_workspace_free(ws);
    ASSERT_EQ(emd_multivariate_workspace_create(&ws, 500, 2, 1), EMD_OK);
    emd_options ro;
    emd_options_init(&ro, EMD_FIXED_ITERATIONS);
    EXPECT_EQ(emd_decompose(ws, nullptr, x.data(), &ro, &r), EMD_ERR_WORKSPACE);
    EXPECT_EQ(emd_decompose_complex(ws, nullptr, x.data(), &ro, &r), EMD_ERR_WORKSPACE);
    emd_workspace_free(ws);
}

TEST(Multivariate, FewExtremaInEveryDirectionLeaveTheResidue) {
    std::vector<double> x(2 * 300);
    for (int i = 0; i < 300; ++i) {
        x[i] = 0.01 * i;
        // Half a period, with a single peak at i = 150. Any mix of it with the straight line of
        // the first channel bends one way only and so has at most one interior extremum, too few
        // for envelopes in any direction.
        x[300 + i] = std::sin(2 * kPi * i / 600.0);
    }
    const Rows r = decompose(x, 2, fixed());
    ASSERT_EQ(r.status, EMD_OK);
    EXPECT_EQ(r.rows, 1);
    // Compared exactly: with nothing sifted out, the residue has to be the signal itself, without
    // rounding.
    EXPECT_EQ(r.values, x);
}

}  // namespace
