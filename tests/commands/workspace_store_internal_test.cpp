// The working arrays the host commands keep between calls: handed back only
// to a call of the same size, mean and ending, never to two calls at once,
// and a kept workspace gives the rows a fresh one gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "commands/workspace_store.h"
#include "emd_c.h"
#include "emd_host.hpp"
#include "host_args.h"

namespace {

using emd::detail::Ending;
using emd::detail::keep_workspace;
using emd::detail::MeanKind;
using emd::detail::take_workspace;
using emd::detail::Workspace;

// A workspace taken for (n, kind, ending), prepared and kept.
void keep_prepared(int n, MeanKind kind, Ending ending) {
    std::unique_ptr<Workspace> w = take_workspace(n, kind, ending);
    EXPECT_TRUE(w && w->prepare(n, kind, ending));
    keep_workspace(std::move(w), ending);
}

TEST(WorkspaceStore, AKeptWorkspaceGoesOnlyToACallOfItsSizeMeanAndEnding) {
    struct Case {
        int n;
        MeanKind kind;
        Ending ending;
        bool same;
    };
    const Case cases[] = {
        {300, MeanKind::real_envelopes, Ending::fixed_iterations, true},
        {301, MeanKind::real_envelopes, Ending::fixed_iterations, false},
        {300, MeanKind::real_envelopes, Ending::stopping_test, false},
        {300, MeanKind::complex_projections, Ending::fixed_iterations, false},
        {300, MeanKind::complex_curves, Ending::fixed_iterations, false},
    };
    for (const Case &c : cases) {
        keep_prepared(300, MeanKind::real_envelopes, Ending::fixed_iterations);
        std::unique_ptr<Workspace> taken = take_workspace(c.n, c.kind, c.ending);
        ASSERT_TRUE(taken);
        // The kept one comes back prepared; another call's is dropped, not
        // handed over made for the wrong size or kind.
        EXPECT_EQ(taken->n(), c.same ? 300 : -1) << c.n;
        keep_workspace(std::move(taken), c.ending);
    }
}

TEST(WorkspaceStore, TwoCallsAtOnceNeverShareOne) {
    for (int round = 0; round < 20; ++round) {
        keep_prepared(500, MeanKind::real_envelopes, Ending::stopping_test);
        std::unique_ptr<Workspace> a, b;
        std::thread other([&] { a = take_workspace(500, MeanKind::real_envelopes, Ending::stopping_test); });
        b = take_workspace(500, MeanKind::real_envelopes, Ending::stopping_test);
        other.join();
        ASSERT_TRUE(a && b);
        EXPECT_NE(a.get(), b.get());
        // Both given back: one is kept, the other freed (the sanitizer build
        // reports a leak otherwise).
        keep_workspace(std::move(a), Ending::stopping_test);
        keep_workspace(std::move(b), Ending::stopping_test);
    }
}

TEST(WorkspaceStore, AKeptWorkspaceGivesTheRowsOfAFreshOne) {
    const int n = 2000;
    std::vector<double> x(n), other(n);
    for (int i = 0; i < n; ++i) {
        x[i] = std::sin(0.31 * i) + 0.4 * std::sin(0.047 * i) + 1e-3 * i;
        other[i] = std::cos(1.7 * i) * std::exp(-1e-3 * i);
    }
    emdh::Host host(emd_c_);
    auto run = [&](const char *command, const std::vector<double> &signal) {
        emdh_reset();
        emdtest::push({emdtest::E(), emdtest::R(signal)});
        const emdh::Outcome out = host.run(command, 2);
        EXPECT_TRUE(out.clean()) << command << " " << out.error();
        return out.outputs.empty() ? emdh::Matrix{} : out.outputs[0];
    };
    for (const char *command : {"emdc", "emdc_fix"}) {
        // A call of another size first, so that the first x finds no workspace of its own.
        run(command, std::vector<double>(other.begin(), other.begin() + n / 2));
        const emdh::Matrix fresh = run(command, x);
        run(command, other);  // the kept arrays now hold another signal's values
        const emdh::Matrix again = run(command, x);
        ASSERT_EQ(again.rows, fresh.rows) << command;
        EXPECT_EQ(std::memcmp(again.real.data(), fresh.real.data(), fresh.real.size() * sizeof(double)), 0)
            << command;
    }
}

}  // namespace
