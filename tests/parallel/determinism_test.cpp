// The rows of all six commands are the same bits for any number of
// threads and from run to run: through the engine with the workspace's
// thread count, and through the simulated host with EMD_THREADS.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bits.h"
#include "emd.h"
#include "emd_c.h"
#include "emd_host.hpp"
#include "signals.h"
#include "thread_table.h"

namespace {

using Vec = std::vector<double>;

// Several blocks of the passes (16384 samples each), with a last block of a
// few samples, extrema and plateaus on block edges, uneven instants,
// silences.
struct Signal {
    const char *name;
    Vec t;  // empty: 0, 1, ..., n - 1
    Vec re, im;
};

std::vector<Signal> signals() {
    const int n = 6 * 16384 + 3;
    const Vec x = emdtest::standard_signal(n);
    Vec plateaus(n), spikes(n), cosines(n);
    for (int i = 0; i < n; ++i) {
        plateaus[i] = std::round(2 * std::sin(0.05 * i)) + 1e-3 * ((i / 16384) % 2);
        spikes[i] = std::sin(0.37 * i) + (i % 16384 == 0 || i % 16384 == 16383 ? 3.0 : 0.0);
        cosines[i] = std::cos(2 * 3.141592653589793 * i / 50.0) + 0.5 * std::cos(2 * 3.141592653589793 * i / 7.3);
    }
    // Silent stretches across a block edge and at the end: segments.
    Vec quiet = x, quiet_im = cosines;
    for (int i = 0; i < n; ++i)
        if ((i >= 16000 && i < 20000) || i >= n - 2000) quiet[i] = quiet_im[i] = 0.0;
    return {
        {"standard", {}, x, cosines},
        {"silences", {}, quiet, quiet_im},
        {"uneven_noise", emdtest::uneven_instants(n, 11), emdtest::noise(n, 3), emdtest::noise(n, 4)},
        {"edges", {}, spikes, plateaus},
    };
}

const char *const kCommands[] = {"emdc", "emdc_fix", "cemdc", "cemdc_fix", "cemdc2", "cemdc2_fix"};
// Three threads share the seven blocks of a signal, and the four directions
// of a complex one, unevenly (a loop gives each thread two blocks at least).
const std::vector<int> kThreads = emdtest::thread_table({1, 2, 3, 8, 15}, {3});

bool is_complex(const std::string &command) { return command[0] == 'c'; }

// All rows of one decomposition, flattened, with the iterations after them;
// the commands' spline and criterion unless others are given.
Vec engine_rows(const std::string &command, const Signal &s, int threads, int spline = EMD_SPLINE_NATURAL,
                int criterion = EMD_THRESHOLD, int max_iterations = 1000) {
    const bool fixed = command.size() > 4 && command.substr(command.size() - 4) == "_fix";
    const int kind = !is_complex(command)                 ? EMD_REAL
                     : command.rfind("cemdc2", 0) == 0 ? EMD_COMPLEX_PROJECTIONS
                                                         : EMD_COMPLEX_CURVES;
    const std::size_t n = s.re.size();
    emd_options o;
    emd_options_init(&o, fixed ? EMD_FIXED_ITERATIONS : EMD_STOPPING_TEST);
    o.nb_imfs = 3;
    o.spline = spline;
    o.criterion = criterion;
    o.max_iterations = max_iterations;
    emd_workspace *ws = nullptr;
    EXPECT_EQ(emd_workspace_create(&ws, n, kind, o.nbphases, threads), EMD_OK);
    emd_result r{};
    int status;
    const double *t = s.t.empty() ? nullptr : s.t.data();
    if (kind == EMD_REAL) {
        status = emd_decompose(ws, t, s.re.data(), &o, &r);
    } else {
        Vec z;
        for (std::size_t i = 0; i < n; ++i) {
            z.push_back(s.re[i]);
            z.push_back(s.im[i]);
        }
        status = emd_decompose_complex(ws, t, z.data(), &o, &r);
    }
    EXPECT_EQ(status, EMD_OK) << command << " " << s.name;
    Vec out(r.imfs, r.imfs + static_cast<std::size_t>(r.rows) * n * (r.is_complex ? 2 : 1));
    for (int k = 0; k < r.rows; ++k) out.push_back(r.iterations[k]);
    emd_result_free(&r);
    emd_workspace_free(ws);
    return out;
}

Vec host_rows(const std::string &command, const Signal &s, int threads) {
    setenv("EMD_THREADS", std::to_string(threads).c_str(), 1);
    emdh::Host host(emd_c_);
    if (s.t.empty())
        host.empty();
    else
        host.real(s.t);
    if (is_complex(command))
        host.complex(s.re, s.im);
    else
        host.real(s.re);
    host.empty();
    host.scalar(3);
    const emdh::Outcome o = host.run(command.c_str(), 2);
    unsetenv("EMD_THREADS");
    EXPECT_EQ(o.error(), "") << command << " " << s.name;
    Vec out;
    if (o.outputs.size() < 2) return out;
    for (int k = 0; k < o.outputs[0].rows; ++k) {
        const Vec re = o.outputs[0].row(k);
        out.insert(out.end(), re.begin(), re.end());
        if (is_complex(command)) {
            const Vec im = o.outputs[0].imag_row(k);
            out.insert(out.end(), im.begin(), im.end());
        }
    }
    const Vec it = o.outputs[1].row(0);
    out.insert(out.end(), it.begin(), it.end());
    return out;
}

TEST(Threads, EngineRowsAreTheSameBitsForAnyThreadCount) {
    for (const Signal &s : signals()) {
        for (const std::string command : kCommands) {
            const Vec one = engine_rows(command, s, 1);
            ASSERT_GT(one.size(), s.re.size()) << command << " " << s.name;
            for (const int threads : kThreads) {
                EXPECT_TRUE(emdtest::same_bits(engine_rows(command, s, threads), one))
                    << command << " " << s.name << " on " << threads << " threads";
            }
        }
    }
}

// The complex kinds' other splines (a path of their own) and criteria, a
// few dozen siftings per IMF at most.
TEST(Threads, ComplexShapedSplinesAndCriteriaAreTheSameBitsForAnyThreadCount) {
    struct Case {
        const char *command;
        int spline, criterion;
        std::size_t signal;
    };
    const Case cases[] = {{"cemdc", EMD_SPLINE_PCHIP, EMD_THRESHOLD, 0},
                          {"cemdc2_fix", EMD_SPLINE_AKIMA, EMD_THRESHOLD, 2},
                          {"cemdc_fix", EMD_SPLINE_NOT_A_KNOT, EMD_THRESHOLD, 3},
                          {"cemdc2", EMD_SPLINE_NOT_A_KNOT, EMD_CAUCHY, 2},
                          {"cemdc", EMD_SPLINE_NATURAL, EMD_S_NUMBER, 0}};
    const std::vector<Signal> all = signals();
    for (const Case &c : cases) {
        const Signal &s = all[c.signal];
        const Vec one = engine_rows(c.command, s, 1, c.spline, c.criterion, 30);
        ASSERT_GT(one.size(), s.re.size()) << c.command << " " << s.name;
        for (const int threads : kThreads)
            EXPECT_TRUE(emdtest::same_bits(engine_rows(c.command, s, threads, c.spline, c.criterion, 30), one))
                << c.command << " " << c.spline << " " << c.criterion << " " << s.name << " on " << threads
                << " threads";
    }
}

// The real commands with the not-a-knot spline, on the natural spline's
// block-parallel kernels (its solve run ahead of the passes once there are
// knots enough).
TEST(Threads, NotAKnotRowsAreTheSameBitsForAnyThreadCount) {
    for (const Signal &s : signals()) {
        for (const std::string command : {"emdc", "emdc_fix"}) {
            for (const int spline : {EMD_SPLINE_NOT_A_KNOT}) {
                const Vec one = engine_rows(command, s, 1, spline);
                ASSERT_GT(one.size(), s.re.size()) << command << " " << s.name << " spline " << spline;
                for (const int threads : kThreads) {
                    EXPECT_TRUE(emdtest::same_bits(engine_rows(command, s, threads, spline), one))
                        << command << " " << s.name << " spline " << spline << " on " << threads << " threads";
                }
            }
        }
    }
}

// Two decompositions at once, from two threads, each on threads of its own:
// the rows are those of each alone.
TEST(Threads, ConcurrentDecompositionsGiveTheirRowsAlone) {
    const std::vector<Signal> all = signals();
    const Signal &s = all[0];
    const int threads = emdtest::thread_table({4}, {3})[0];
    for (const char *pair : {"emdc_fix", "cemdc2_fix"}) {
        const Vec alone_a = engine_rows(pair, s, threads), alone_b = engine_rows("cemdc_fix", s, threads);
        Vec a, b;
        std::thread other([&] { b = engine_rows("cemdc_fix", s, threads); });
        a = engine_rows(pair, s, threads);
        other.join();
        EXPECT_TRUE(emdtest::same_bits(a, alone_a)) << pair;
        EXPECT_TRUE(emdtest::same_bits(b, alone_b)) << pair;
    }
}

TEST(Threads, HostRowsAreTheSameBitsForAnyEmdThreads) {
    for (const Signal &s : signals()) {
        for (const std::string command : kCommands) {
            const Vec one = host_rows(command, s, 1);
            ASSERT_FALSE(one.empty()) << command << " " << s.name;
            for (const int threads : emdtest::thread_table({4, 15}, {3})) {
                EXPECT_TRUE(emdtest::same_bits(host_rows(command, s, threads), one))
                    << command << " " << s.name << " with EMD_THREADS=" << threads;
            }
        }
    }
}

// emd_sift's other splines and criteria run on the same blocks.
TEST(Threads, EmdSiftRowsAreTheSameBitsForAnyEmdThreads) {
    const auto rows = [](const Signal &s, const char *spline, const char *criterion, int threads) {
        setenv("EMD_THREADS", std::to_string(threads).c_str(), 1);
        emdh::Host host(emd_c_);
        if (s.t.empty())
            host.empty();
        else
            host.real(s.t);
        host.real(s.re).text("spline").text(spline).text("criterion").text(criterion).text("nb_imfs").scalar(3);
        const emdh::Outcome o = host.run("emd_sift", 2);
        unsetenv("EMD_THREADS");
        EXPECT_EQ(o.error(), "") << s.name;
        Vec out;
        for (const emdh::Matrix &m : o.outputs) out.insert(out.end(), m.real.begin(), m.real.end());
        return out;
    };
    for (const Signal &s : signals()) {
        for (const auto &[spline, criterion] : {std::pair{"pchip", "cauchy"}, std::pair{"not-a-knot", "threshold"}}) {
            const Vec one = rows(s, spline, criterion, 1);
            ASSERT_FALSE(one.empty()) << s.name;
            for (const int threads : emdtest::thread_table({4, 15}, {3}))
                EXPECT_TRUE(emdtest::same_bits(rows(s, spline, criterion, threads), one))
                    << spline << " " << criterion << " " << s.name << " with EMD_THREADS=" << threads;
        }
    }
}

}  // namespace
