// The ensembles through include/emd.h: rows that add up to the signal, the
// same bits for any thread count, the seed, mode mixing cured, complex on a
// real signal, progress and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "emd.h"
#include "thread_table.h"

namespace {

using Vec = std::vector<double>;

// The standard signal of the benchmarks.
Vec standard(int n) {
    Vec x;
    for (int i = 0; i < n; ++i)
        x.push_back(std::sin(2 * M_PI * i / 50) + 0.5 * std::sin(2 * M_PI * i / 7.3) +
                    0.25 * std::sin(2 * M_PI * i / 400) + 1e-4 * i);
    return x;
}

// A slow tone with a fast burst in two stretches: plain EMD puts the tone
// into the first IMF wherever the burst is absent.
Vec burst_on_tone(int n, Vec &tone, Vec &burst) {
    Vec x;
    tone.clear();
    burst.clear();
    for (int i = 0; i < n; ++i) {
        const bool on = (i >= 300 && i < 500) || (i >= 1100 && i < 1300);
        tone.push_back(std::sin(2 * M_PI * i / 160));
        burst.push_back(on ? 0.4 * std::sin(2 * M_PI * i / 8) : 0.0);
        x.push_back(tone.back() + burst.back());
    }
    return x;
}

Vec interleave(const Vec &re, const Vec &im) {
    Vec z;
    for (std::size_t i = 0; i < re.size(); ++i) {
        z.push_back(re[i]);
        z.push_back(im.empty() ? 0.0 : im[i]);
    }
    return z;
}

struct Rows {
    int status = -1;
    int rows = 0;
    Vec values;
    std::vector<int> iterations;
};

Rows ensemble(const Vec &x, emd_ensemble_options o, bool complex = false, const double *t = nullptr) {
    emd_result r{};
    const std::size_t n = complex ? x.size() / 2 : x.size();
    Rows out;
    out.status = complex ? emd_ensemble_complex(t, x.data(), n, &o, &r) : emd_ensemble(t, x.data(), n, &o, &r);
    if (out.status == EMD_OK || out.status == EMD_STOPPED) {
        out.rows = r.rows;
        out.values.assign(r.imfs, r.imfs + static_cast<std::size_t>(r.rows) * (complex ? 2 : 1) * n);
        out.iterations.assign(r.iterations, r.iterations + r.rows);
    }
    emd_result_free(&r);
    return out;
}

emd_ensemble_options options(int method, int members, int imfs, int threads = 1) {
    emd_ensemble_options o;
    emd_ensemble_options_init(&o, method);
    o.ensemble = members;
    o.nb_imfs = imfs;
    o.threads = threads;
    return o;
}

// Largest |sum of the rows - x|.
double reconstruction_error(const Rows &r, const Vec &x) {
    const std::size_t row = x.size();
    double worst = 0;
    for (std::size_t i = 0; i < row; ++i) {
        double s = 0;
        for (int k = 0; k < r.rows; ++k) s += r.values[static_cast<std::size_t>(k) * row + i];
        worst = std::fmax(worst, std::fabs(s - x[i]));
    }
    return worst;
}

TEST(Ensemble, RowsAddUpToTheSignal) {
    const Vec x = standard(1000);
    const Vec z = interleave(x, standard(1000));
    struct Case { int method; int members; bool complex; };
    for (const Case c : {Case{EMD_EEMD, 8, false}, Case{EMD_EEMD, 6, true}, Case{EMD_CEEMDAN, 7, false},
                         Case{EMD_CEEMDAN, 5, true}}) {
        // The natural spline, the complex signals' own: with it the real
        // CEEMDAN residue keeps extrema for all six IMFs.
        auto o = options(c.method, c.members, 6);
        o.spline = EMD_SPLINE_NATURAL;
        const Rows r = ensemble(c.complex ? z : x, o, c.complex);
        ASSERT_EQ(r.status, EMD_OK);
        EXPECT_EQ(r.rows, 7);
        EXPECT_LT(reconstruction_error(r, c.complex ? z : x), 1e-12) << c.method << " " << c.complex;
        EXPECT_EQ(r.iterations.back(), 0);
    }
    // An odd EEMD uses its last noise once: the rows then hold x plus that
    // noise's share, well beyond rounding.
    const Rows odd = ensemble(x, options(EMD_EEMD, 3, 6));
    EXPECT_GT(reconstruction_error(odd, x), 1e-3);
}

TEST(Ensemble, SameBitsForEveryThreadCountAndRun) {
    // Long enough that the members' rows are added in several chunks.
    const Vec x = standard(4000);
    const Vec z = interleave(x, standard(4000));
    for (int method : {EMD_EEMD, EMD_CEEMDAN}) {
        for (bool complex : {false, true}) {
            const Rows reference = ensemble(complex ? z : x, options(method, 11, 5, 1), complex);
            ASSERT_EQ(reference.status, EMD_OK);
            // Three threads share the eleven members unevenly.
            for (int threads : emdtest::thread_table({1, 2, 3, 8, 15}, {3})) {
                const Rows r = ensemble(complex ? z : x, options(method, 11, 5, threads), complex);
                ASSERT_EQ(r.rows, reference.rows);
                EXPECT_EQ(std::memcmp(r.values.data(), reference.values.data(), r.values.size() * sizeof(double)),
                          0)
                    << "method " << method << " complex " << complex << " threads " << threads;
                EXPECT_EQ(r.iterations, reference.iterations);
            }
        }
    }
}

TEST(Ensemble, TheSeedChangesTheRows) {
    const Vec x = standard(500);
    for (int method : {EMD_EEMD, EMD_CEEMDAN}) {
        auto o = options(method, 4, 4);
        const Rows a = ensemble(x, o);
        o.seed = 1;
        const Rows b = ensemble(x, o);
        o.seed = 9007199254740992ULL;
        const Rows c = ensemble(x, o);
        ASSERT_EQ(a.values.size(), b.values.size());
        EXPECT_NE(a.values, b.values);
        EXPECT_NE(b.values, c.values);
    }
}

double energy(const double *v, int from, int to) {
    double e = 0;
    for (int i = from; i < to; ++i) e += v[i] * v[i];
    return e;
}

// The row of r that matches `component` best, by correlation.
int best_row(const Rows &r, const Vec &component, int n) {
    int best = 0;
    double best_corr = -2;
    for (int k = 0; k + 1 < r.rows; ++k) {
        const double *row = r.values.data() + static_cast<std::size_t>(k) * n;
        double dot = 0;
        for (int i = 0; i < n; ++i) dot += row[i] * component[static_cast<std::size_t>(i)];
        const double corr = dot / std::sqrt(energy(row, 0, n) * energy(component.data(), 0, n) + 1e-300);
        if (corr > best_corr) {
            best_corr = corr;
            best = k;
        }
    }
    return best;
}

TEST(Ensemble, SeparatesAnIntermittentBurstFromTheToneItRidesOn) {
    const int n = 1600;
    Vec tone, burst;
    const Vec x = burst_on_tone(n, tone, burst);
    // Between the bursts (away from their edges) the burst's row should hold
    // nothing of the tone: plain EMD's first IMF holds nearly all of it there.
    const int quiet_from = 620, quiet_to = 980;
    const double tone_quiet = energy(tone.data(), quiet_from, quiet_to);

    emd_workspace *ws = nullptr;
    ASSERT_EQ(emd_workspace_create(&ws, n, EMD_REAL, 0, 1), EMD_OK);
    emd_options plain;
    emd_options_init(&plain, EMD_FIXED_ITERATIONS);
    plain.nb_imfs = 6;
    emd_result r{};
    ASSERT_EQ(emd_decompose(ws, nullptr, x.data(), &plain, &r), EMD_OK);
    Rows emd;
    emd.rows = r.rows;
    emd.values.assign(r.imfs, r.imfs + static_cast<std::size_t>(r.rows) * n);
    emd_result_free(&r);
    emd_workspace_free(ws);
    const int emd_row = best_row(emd, burst, n);
    const double emd_mixing = energy(emd.values.data() + emd_row * n, quiet_from, quiet_to) / tone_quiet;
    EXPECT_GT(emd_mixing, 0.5) << "the fixture should mix modes in plain EMD";

    for (int method : {EMD_EEMD, EMD_CEEMDAN}) {
        auto o = options(method, 50, 7, 0);
        const Rows ens = ensemble(x, o);
        ASSERT_EQ(ens.status, EMD_OK);
        const int row = best_row(ens, burst, n);
        const double mixing = energy(ens.values.data() + row * n, quiet_from, quiet_to) / tone_quiet;
        EXPECT_LT(mixing, 0.1) << "method " << method << " (plain EMD: " << emd_mixing << ")";
        EXPECT_NE(best_row(ens, tone, n), row) << "method " << method;
    }
}

TEST(Ensemble, AComplexSignalOnTheRealAxisGivesTheRealRows) {
    // With little noise, the projections' mean of a real signal is the real
    // mean, and the members follow plain EMD.
    const Vec x = standard(800);
    const Vec z = interleave(x, {});
    for (int method : {EMD_EEMD, EMD_CEEMDAN}) {
        auto o = options(method, 4, 4);
        o.noise = 1e-9;
        o.spline = EMD_SPLINE_NATURAL;  // the projections' envelopes are natural splines
        const Rows real = ensemble(x, o);
        const Rows complex = ensemble(z, o, true);
        ASSERT_EQ(real.rows, complex.rows);
        for (std::size_t i = 0; i < real.values.size(); ++i) {
            ASSERT_NEAR(complex.values[2 * i], real.values[i], 1e-6) << method << " " << i;
            ASSERT_NEAR(complex.values[2 * i + 1], 0.0, 1e-6) << method << " " << i;
        }
    }
}

struct Counter {
    long long calls = 0, last = 0, total = 0;
    long long stop_at = -1;
};

int count_progress(void *user, long long done, long long total) {
    auto *c = static_cast<Counter *>(user);
    ++c->calls;
    EXPECT_GE(done, c->last);
    c->last = done;
    c->total = total;
    return c->stop_at >= 0 && done >= c->stop_at;
}

TEST(Ensemble, ProgressCountsMembersAndMayStop) {
    const Vec x = standard(400);
    for (int threads : {1, 4}) {
        Counter c;
        auto o = options(EMD_EEMD, 12, 4, threads);
        o.progress = count_progress;
        o.progress_user = &c;
        EXPECT_EQ(ensemble(x, o).status, EMD_OK);
        EXPECT_EQ(c.last, 12);
        EXPECT_EQ(c.total, 12);

        Counter ce;
        auto oc = options(EMD_CEEMDAN, 6, 3, threads);
        oc.progress = count_progress;
        oc.progress_user = &ce;
        EXPECT_EQ(ensemble(x, oc).status, EMD_OK);
        EXPECT_EQ(ce.last, 18);
        EXPECT_EQ(ce.total, 18);

        // Stopping: EEMD gives the mean of the members done, CEEMDAN the
        // IMFs done and their residue; the rows still add up (EEMD: x and
        // the unpaired noise, so only CEEMDAN is checked to rounding).
        Counter stop;
        stop.stop_at = 2;
        o.progress_user = &stop;
        const Rows stopped = ensemble(x, o);
        // The calling thread reports between its own members: with helpers,
        // they may have done every member by then, and the run is complete.
        if (threads == 1 || stopped.status == EMD_STOPPED) {
            EXPECT_EQ(stopped.status, EMD_STOPPED);
            EXPECT_GE(stop.last, 2);
            EXPECT_LT(stop.last, 12);
        } else {
            EXPECT_EQ(stopped.status, EMD_OK);
        }
        EXPECT_EQ(stopped.rows, 5);
        Counter stop_ceemdan;
        stop_ceemdan.stop_at = 6;
        oc.progress_user = &stop_ceemdan;
        const Rows partial = ensemble(x, oc);
        EXPECT_EQ(partial.status, EMD_STOPPED);
        EXPECT_EQ(partial.rows, 2) << threads;
        EXPECT_LT(reconstruction_error(partial, x), 1e-12);
    }
}

// A stop asked at the first call comes from within the calling thread's
// first member, after one iteration: every member, on every thread, gives
// up at its next iteration, none is kept, and nothing calls again. Members
// of many iterations leave the helpers no time to finish one meanwhile.
TEST(Ensemble, StopReachesRunningMembersWithinAnIteration) {
    const Vec x = standard(4000);
    for (int method : {EMD_EEMD, EMD_CEEMDAN})
        for (int threads : {1, 4}) {
            Counter first;
            first.stop_at = 0;
            auto o = options(method, 16, 4, threads);
            o.iterations = 200;
            o.progress = count_progress;
            o.progress_user = &first;
            const Rows r = ensemble(x, o);
            EXPECT_EQ(r.status, EMD_STOPPED) << method << " " << threads;
            EXPECT_EQ(first.calls, 1) << method << " " << threads;
            EXPECT_EQ(first.last, 0);
            ASSERT_EQ(r.rows, 1) << method << " " << threads;
            EXPECT_EQ(r.values, x);
        }
}

TEST(Ensemble, Refusals) {
    const Vec x = standard(100);
    const Vec bad_t = {0, 1, 1};
    struct Case { const char *what; int expected; void (*change)(emd_ensemble_options &); };
    const Case cases[] = {
        {"method", EMD_ERR_ARGUMENT, [](emd_ensemble_options &o) { o.method = 7; }},
        {"noise 0", EMD_ERR_ARGUMENT, [](emd_ensemble_options &o) { o.noise = 0; }},
        {"noise NaN", EMD_ERR_ARGUMENT, [](emd_ensemble_options &o) { o.noise = NAN; }},
        {"noise infinite", EMD_ERR_ARGUMENT, [](emd_ensemble_options &o) { o.noise = INFINITY; }},
        {"ensemble 0", EMD_ERR_ARGUMENT, [](emd_ensemble_options &o) { o.ensemble = 0; }},
        {"iterations 0", EMD_ERR_ARGUMENT, [](emd_ensemble_options &o) { o.iterations = 0; }},
        {"nb_imfs -1", EMD_ERR_ARGUMENT, [](emd_ensemble_options &o) { o.nb_imfs = -1; }},
        {"threads -1", EMD_ERR_ARGUMENT, [](emd_ensemble_options &o) { o.threads = -1; }},
        {"seed past 2^53", EMD_ERR_ARGUMENT, [](emd_ensemble_options &o) { o.seed = (1ULL << 53) + 2; }},
        {"no size (not made by its init)", EMD_ERR_OPTIONS, [](emd_ensemble_options &o) { o.size = 0; }},
    };
    for (const Case &c : cases) {
        auto o = options(EMD_EEMD, 2, 2);
        c.change(o);
        EXPECT_EQ(ensemble(x, o).status, c.expected) << c.what;
    }
    auto o = options(EMD_EEMD, 2, 2);
    emd_result r{};
    EXPECT_EQ(emd_ensemble(nullptr, nullptr, 10, &o, &r), EMD_ERR_ARGUMENT);
    EXPECT_EQ(emd_ensemble(nullptr, x.data(), 0, &o, &r), EMD_ERR_SIZE);
    EXPECT_EQ(emd_ensemble(bad_t.data(), x.data(), 3, &o, &r), EMD_ERR_INSTANTS);
    o.nbphases = 0;
    const Vec z = interleave(x, x);
    EXPECT_EQ(emd_ensemble_complex(nullptr, z.data(), 100, &o, &r), EMD_ERR_ARGUMENT);
    EXPECT_EQ(r.imfs, nullptr);

    // Caller-owned rows: at least nb_imfs + 1.
    o = options(EMD_EEMD, 2, 3);
    Vec rows(3 * 100);
    std::vector<int> its(3);
    r.imfs = rows.data();
    r.iterations = its.data();
    r.capacity = 3;
    EXPECT_EQ(emd_ensemble(nullptr, x.data(), 100, &o, &r), EMD_ERR_CAPACITY);
    rows.resize(4 * 100);
    its.resize(4);
    r.imfs = rows.data();
    r.iterations = its.data();
    r.capacity = 4;
    EXPECT_EQ(emd_ensemble(nullptr, x.data(), 100, &o, &r), EMD_OK);
    EXPECT_EQ(r.rows, 4);
    EXPECT_EQ(r.owned, 0);
}

TEST(Ensemble, DefaultImfCountAndShortSignals) {
    struct Case { std::size_t n; int imfs; };
    for (const Case c : {Case{1, 1}, Case{3, 1}, Case{4, 1}, Case{8, 2}, Case{1000, 8}, Case{1024, 9}}) {
        EXPECT_EQ(emd_ensemble_default_imfs(c.n), c.imfs) << c.n;
    }
    // A signal too short for any IMF: zero IMF rows and the signal as residue
    // (EEMD, each member's noisy copy averaged), or the signal alone (CEEMDAN).
    const Vec x = {1.0, 2.0, 3.0};
    const Rows e = ensemble(x, options(EMD_EEMD, 2, 0));
    ASSERT_EQ(e.status, EMD_OK);
    EXPECT_EQ(e.rows, 2);
    EXPECT_NEAR(e.values[3], 1.0, 1e-15);
    const Rows c = ensemble(x, options(EMD_CEEMDAN, 2, 0));
    ASSERT_EQ(c.status, EMD_OK);
    EXPECT_EQ(c.rows, 1);
    EXPECT_EQ(c.values, x);
}

}  // namespace
