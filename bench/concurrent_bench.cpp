// Two decompositions at once against the same two one after the other,
// through include/emd.h with all threads each: emdc_fix's (10 iterations,
// 8 IMFs) and cemdc2_fix's (NB_IMFS 6, NBPHASES 4) on the standard signal
// and its complex twin. Each round times both ways, interleaved, and
// reports the one-after-the-other time over the at-once time (above 1: the
// concurrent calls finish sooner), and whether each call's rows were the
// same bits both ways.
//
//   concurrent_bench [n] [rounds]     (n >= 2, default 1000000 and 5)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "emd.h"

namespace {

struct Call {
    const char *name;
    int kind;
    std::vector<double> x;
    emd_workspace *ws = nullptr;
    emd_options o{};
    std::vector<double> rows;
};

void prepare(Call &c, std::size_t n) {
    const bool complex = c.kind != EMD_REAL;
    c.x.resize(complex ? 2 * n : n);
    for (std::size_t i = 0; i < n; ++i) {
        const double k = 2 * M_PI * static_cast<double>(i);
        const double s = std::sin(k / 50) + 0.5 * std::sin(k / 7.3) + 0.25 * std::sin(k / 400);
        if (complex) {
            c.x[2 * i] = s;
            c.x[2 * i + 1] = std::cos(k / 50) + 0.5 * std::cos(k / 7.3) + 0.25 * std::cos(k / 400);
        } else {
            c.x[i] = s + 1e-4 * static_cast<double>(i);
        }
    }
    emd_workspace_create(&c.ws, n, c.kind, 4, 0);
    emd_options_init(&c.o, EMD_FIXED_ITERATIONS);
    c.o.iterations = 10;
    c.o.nb_imfs = complex ? 6 : 8;
}

// The call's rows, flattened.
std::vector<double> run(Call &c) {
    emd_result r{};
    const int status = c.kind == EMD_REAL ? emd_decompose(c.ws, nullptr, c.x.data(), &c.o, &r)
                                          : emd_decompose_complex(c.ws, nullptr, c.x.data(), &c.o, &r);
    std::vector<double> out;
    if (status == EMD_OK)
        out.assign(r.imfs, r.imfs + static_cast<std::size_t>(r.rows) * r.n * (r.is_complex ? 2 : 1));
    emd_result_free(&r);
    return out;
}

bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char **argv) {
    const std::size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (n < 2 || rounds < 1) {
        std::fprintf(stderr, "usage: concurrent_bench [n] [rounds]  (n >= 2, rounds >= 1)\n");
        return 2;
    }
    std::printf("%-11s %9s %6s %12s %12s %8s %5s\n", "command", "n", "round", "after (s)", "at once (s)", "ratio",
                "bits");
    for (const auto &[name, kind] : {std::pair{"emdc_fix", EMD_REAL}, std::pair{"cemdc2_fix", EMD_COMPLEX_PROJECTIONS}}) {
        Call a{name, kind}, b{name, kind};
        prepare(a, n);
        prepare(b, n);
        a.rows = run(a);  // also starts the pools' workers before anything is timed
        b.rows = run(b);
        std::vector<double> ratios;
        for (int r = 0; r < rounds; ++r) {
            auto start = std::chrono::steady_clock::now();
            const std::vector<double> a1 = run(a), b1 = run(b);
            const double after = seconds_since(start);
            std::vector<double> a2, b2;
            start = std::chrono::steady_clock::now();
            std::thread other([&] { b2 = run(b); });
            a2 = run(a);
            other.join();
            const double at_once = seconds_since(start);
            const bool same = same_bits(a1, a.rows) && same_bits(b1, b.rows) && same_bits(a2, a.rows) &&
                              same_bits(b2, b.rows);
            ratios.push_back(after / at_once);
            std::printf("%-11s %9zu %6d %12.4f %12.4f %8.2f %5s\n", name, n, r + 1, after, at_once, after / at_once,
                        same ? "same" : "DIFF");
            std::fflush(stdout);
        }
        std::sort(ratios.begin(), ratios.end());
        std::printf("%-11s %9zu median ratio %.2f\n", name, n, ratios[ratios.size() / 2]);
        emd_workspace_free(a.ws);
        emd_workspace_free(b.ws);
    }
    return 0;
}
