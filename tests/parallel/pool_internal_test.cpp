// The worker pool: every block once, worker numbers within the count asked
// for, failures carried back to the caller, nested and concurrent loops.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "parallel/pool.h"

using emd::detail::parallel_for;
using emd::detail::resolve_threads;

namespace {

TEST(Pool, EveryBlockRunsOnceOnAWorkerOfTheCount) {
    struct Case { std::size_t count; int threads; };
    for (const Case c : {Case{0, 4}, Case{1, 8}, Case{3, 8}, Case{100, 1}, Case{100, 2}, Case{1000, 3},
                         Case{1000, 8}, Case{5000, 15}}) {
        std::vector<std::atomic<int>> runs(c.count);
        std::atomic<int> bad_worker{0};
        auto body = [&](std::size_t block, int worker) {
            runs[block].fetch_add(1);
            if (worker < 0 || worker >= c.threads) bad_worker.fetch_add(1);
        };
        parallel_for(c.count, c.threads, body);
        for (std::size_t b = 0; b < c.count; ++b) ASSERT_EQ(runs[b].load(), 1) << c.count << " " << c.threads;
        EXPECT_EQ(bad_worker.load(), 0);
    }
}

TEST(Pool, OneThreadRunsInOrderOnTheCaller) {
    std::vector<std::size_t> order;
    const auto caller = std::this_thread::get_id();
    bool elsewhere = false;
    auto body = [&](std::size_t block, int) {
        order.push_back(block);
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
    };
    parallel_for(5, 1, body);
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(elsewhere);
}

// What a pipeline's waits rest on: a loop alone on its thread runs in order
// (nothing may wait there), a loop on workers does not, and a loop nested in
// a body runs alone whatever its parent does.
TEST(Pool, ABodyKnowsWhetherItsLoopRunsAlone) {
    EXPECT_FALSE(emd::detail::loop_runs_alone());
    for (int threads : {1, 4}) {
        std::atomic<int> alone{0}, nested_alone{0};
        auto inner = [&](std::size_t, int) { nested_alone.fetch_add(emd::detail::loop_runs_alone()); };
        auto body = [&](std::size_t, int) {
            alone.fetch_add(emd::detail::loop_runs_alone());
            parallel_for(2, 4, inner);
        };
        parallel_for(100, threads, body);
        EXPECT_EQ(alone.load(), threads == 1 ? 100 : 0) << threads;
        EXPECT_EQ(nested_alone.load(), 200) << threads;
    }
    EXPECT_FALSE(emd::detail::loop_runs_alone());
}

TEST(Pool, TheLowestFailingBlockIsRethrownAndThePoolGoesOn) {
    for (int threads : {1, 2, 8}) {
        std::atomic<int> ran{0};
        auto body = [&](std::size_t block, int) {
            ran.fetch_add(1);
            if (block == 3 || block == 40) throw std::runtime_error("block " + std::to_string(block));
        };
        try {
            parallel_for(10000, threads, body);
            ADD_FAILURE() << "no exception with " << threads << " threads";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "block 3");
        }
        // On one thread the blocks run in order and none after the failure;
        // on several, how many others start before it is seen depends on
        // the scheduler, so only the rethrow is certain.
        if (threads == 1) EXPECT_EQ(ran.load(), 4) << "blocks kept being handed out after a failure";

        std::atomic<int> after{0};
        auto count = [&](std::size_t, int) { after.fetch_add(1); };
        parallel_for(64, threads, count);
        EXPECT_EQ(after.load(), 64);
    }
}

TEST(Pool, NestedAndConcurrentLoopsComplete) {
    std::atomic<long> total{0};
    auto inner = [&](std::size_t block, int) { total.fetch_add(static_cast<long>(block)); };
    auto outer = [&](std::size_t, int) { parallel_for(10, 4, inner); };
    parallel_for(20, 4, outer);
    EXPECT_EQ(total.load(), 20 * 45);

    std::atomic<long> a{0}, b{0};
    auto add_a = [&](std::size_t block, int) { a.fetch_add(static_cast<long>(block)); };
    auto add_b = [&](std::size_t block, int) { b.fetch_add(static_cast<long>(block)); };
    std::thread other([&] {
        for (int k = 0; k < 50; ++k) parallel_for(100, 3, add_b);
    });
    for (int k = 0; k < 50; ++k) parallel_for(100, 3, add_a);
    other.join();
    EXPECT_EQ(a.load(), 50L * 4950);
    EXPECT_EQ(b.load(), 50L * 4950);
}

TEST(Pool, ThreadCountFromTheCallerTheEnvironmentOrTheMachine) {
    unsetenv("EMD_THREADS");
    const int machine = resolve_threads(0);
    EXPECT_GE(machine, 1);
    EXPECT_EQ(resolve_threads(3), 3);
    EXPECT_EQ(resolve_threads(100000), emd::detail::kMaxThreads);
    struct Case { const char *value; int expected; };
    for (const Case c : {Case{"5", 5}, Case{"1", 1}, Case{"0", machine}, Case{"", machine}, Case{"2x", machine},
                         Case{"-3", machine}, Case{"99999999999999999999", emd::detail::kMaxThreads}}) {
        setenv("EMD_THREADS", c.value, 1);
        EXPECT_EQ(resolve_threads(0), c.expected) << "EMD_THREADS=" << c.value;
        EXPECT_EQ(resolve_threads(2), 2) << "the caller's count comes first";
    }
    unsetenv("EMD_THREADS");
}

}  // namespace
