// The six host commands beside the engine, whole calls: for each command,
// size and thread count, the best time of a host call (the simulated host,
// the command, its results) and of the same decomposition through
// include/emd.h (workspace made and freed, rows handed back and freed),
// their ratio, the host call's speed-up over one thread, the time of a
// sifting iteration in triads over n doubles (per direction for the complex
// commands), and the host call's peak memory in bytes per sample beside its
// budget (the host's X, two copies of the rows, four doubles per sample of
// working room, eight for complex); the peak includes the process's own
// few megabytes, which dominate below 10^6 samples.
//
//   emdc([], x)                 emdc_fix([], x, 10, 8)
//   cemdc([], z, [], 6, 4)      cemdc_fix([], z, 10, 6, 4)   (and cemdc2, cemdc2_fix)
//
// on the standard signal and its complex twin. Each command and size runs
// in a child process of its own; run after run, every thread count takes
// its turn (EMD_THREADS set for the host, the engine's workspace made for
// the count), host and engine calls alternating, and each keeps its best,
// so that a burst of load on the machine lands on all of them. The speed-up
// is over the first count given (one thread by default). "same" says the host's rows are the engine's, bit
// for bit. A host call after the first finds the workspace the command
// kept; the first call's time is shown too.
//
//   host_table [--command NAME] [--threads N] [--runs R] [n ...]
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "emd.h"
#include "emd_c.h"
#include "emd_host.h"
#include "signals.h"
#include "triad.h"

namespace {

struct Command {
    const char *name;
    int kind;      // EMD_REAL, EMD_COMPLEX_CURVES, EMD_COMPLEX_PROJECTIONS
    bool fixed;    // ten iterations a sifting, else the stopping test
};

const Command kCommands[] = {
    {"emdc", EMD_REAL, false},
    {"emdc_fix", EMD_REAL, true},
    {"cemdc", EMD_COMPLEX_CURVES, false},
    {"cemdc_fix", EMD_COMPLEX_CURVES, true},
    {"cemdc2", EMD_COMPLEX_PROJECTIONS, false},
    {"cemdc2_fix", EMD_COMPLEX_PROJECTIONS, true},
};

constexpr int kNbImfsReal = 8, kNbImfsComplex = 6, kNbPhases = 4;

struct Figures {
    double host = 0, first_host = 0, engine = 0;  // seconds, best of the runs
    double triad = 0;                             // seconds of one triad over n doubles
    long siftings = 0;                            // of one decomposition
    double peak = 0;                              // bytes: the host calls' peak resident memory
    int rows = 0;
    bool same = false;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The resident peak since the last reset, in bytes (Linux: VmHWM).
double resident_peak() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) * 1024.0;
    return 0;
}

void reset_resident_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

bool complex_kind(const Command &c) { return c.kind != EMD_REAL; }

// The host's stack for one call: the arguments pushed afresh (the previous
// call's results go with the old stack, outside the timed call).
void push_arguments(const Command &c, const std::vector<double> &x, const std::vector<double> &y) {
    emdh_reset();
    const int n = static_cast<int>(x.size());
    emdh_push_double(0, 0, nullptr);
    if (complex_kind(c))
        emdh_push_complex(1, n, x.data(), y.data());
    else
        emdh_push_double(1, n, x.data());
    const double iterations = 10, nb_imfs = complex_kind(c) ? kNbImfsComplex : kNbImfsReal, phases = kNbPhases;
    if (c.fixed)
        emdh_push_double(1, 1, &iterations);
    else if (complex_kind(c))
        emdh_push_double(0, 0, nullptr);  // the default stopping test
    if (complex_kind(c) || c.fixed) emdh_push_double(1, 1, &nb_imfs);
    if (complex_kind(c)) emdh_push_double(1, 1, &phases);
}

emd_options engine_options(const Command &c) {
    emd_options o;
    emd_options_init(&o, c.fixed ? EMD_FIXED_ITERATIONS : EMD_STOPPING_TEST);
    if (c.fixed) o.iterations = 10;
    if (complex_kind(c) || c.fixed) o.nb_imfs = complex_kind(c) ? kNbImfsComplex : kNbImfsReal;
    o.nbphases = kNbPhases;
    return o;
}

// One host call and one engine call on `threads` threads, each side's best
// kept in f; the first run also keeps the figures of the decomposition and
// compares the host's rows with the engine's.
bool run_pair(const Command &c, const std::vector<double> &x, const std::vector<double> &y, int threads,
              bool first, Figures &f) {
    const std::size_t n = x.size();
    const bool complex = complex_kind(c);
    // The bench's own copy of the signal, left out of the peak.
    const double own = static_cast<double>((x.size() + y.size()) * sizeof(double));
    setenv("EMD_THREADS", std::to_string(threads).c_str(), 1);
    push_arguments(c, x, y);
    // The bench's own buffers freed since (the last run's copies of the
    // rows and signal) go back first, so that they are not counted either.
    malloc_trim(0);
    reset_resident_peak();
    auto start = std::chrono::steady_clock::now();
    emdh_run(c.name, 2);
    const double host = seconds_since(start);
    f.peak = std::max(f.peak, resident_peak() - own);
    int rows = 0, cols = 0;
    const double *re = nullptr, *im = nullptr, *counts = nullptr;
    if (emdh_error_count() != 0 || emdh_output(1, &rows, &cols, &re, &im) == 0 ||
        emdh_output(2, nullptr, &cols, &counts, nullptr) == 0)
        return false;
    std::vector<double> host_rows;
    if (first) {
        f.first_host = host;
        f.rows = rows;
        f.siftings = 0;
        for (int k = 0; k < cols; ++k) f.siftings += static_cast<long>(counts[k]);
        // Row k, sample i, as the engine lays it out.
        const std::size_t per = complex ? 2 : 1;
        host_rows.resize(static_cast<std::size_t>(rows) * n * per);
        for (int k = 0; k < rows; ++k)
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t at = i * static_cast<std::size_t>(rows) + static_cast<std::size_t>(k);
                double *to = &host_rows[(static_cast<std::size_t>(k) * n + i) * per];
                to[0] = re[at];
                if (complex) to[1] = im[at];
            }
    }
    if (first || host < f.host) f.host = host;
    emdh_reset();

    std::vector<double> z;  // the engine's (re, im) pairs, made outside the timing
    if (complex) {
        z.resize(2 * n);
        for (std::size_t i = 0; i < n; ++i) {
            z[2 * i] = x[i];
            z[2 * i + 1] = y[i];
        }
    }
    const emd_options o = engine_options(c);
    start = std::chrono::steady_clock::now();
    emd_workspace *ws = nullptr;
    emd_result result{};
    int status = emd_workspace_create(&ws, n, c.kind, complex ? kNbPhases : 0, threads);
    if (status == EMD_OK)
        status = complex ? emd_decompose_complex(ws, nullptr, z.data(), &o, &result)
                         : emd_decompose(ws, nullptr, x.data(), &o, &result);
    emd_workspace_free(ws);
    emd_result kept{};
    if (first && status == EMD_OK) {
        kept = result;  // freed after the comparison, outside the timing
        result = emd_result{};
    }
    emd_result_free(&result);
    const double engine = seconds_since(start);
    // What the engine call freed goes back to the system (as a host call's
    // does), so that it is not counted in the next host call's peak.
    malloc_trim(0);
    if (status != EMD_OK) return false;
    if (first || engine < f.engine) f.engine = engine;
    if (first) {
        f.same = kept.rows == f.rows &&
                 std::memcmp(kept.imfs, host_rows.data(), host_rows.size() * sizeof(double)) == 0;
        emd_result_free(&kept);
    }
    return true;
}

// In the child: every thread count of one command and size, the counts
// taken in turn run after run, so that a burst of load lands on all.
void run_case(const Command &c, std::size_t n, const std::vector<int> &counts, int runs, Figures *out) {
    const std::vector<double> x = emdbench::standard_signal(n);
    const std::vector<double> y = complex_kind(c) ? emdbench::standard_twin(n) : std::vector<double>();
    emdh_set_gateway(emd_c_);
    const double triad = emdbench::best_triad_seconds(n);
    for (int r = 0; r < runs; ++r)
        for (std::size_t k = 0; k < counts.size(); ++k) {
            if (r > 0 && out[k].host <= 0) continue;
            if (!run_pair(c, x, y, counts[k], r == 0, out[k])) out[k] = Figures{};
            out[k].triad = triad;
        }
}

std::vector<Figures> in_child(const Command &c, std::size_t n, const std::vector<int> &counts, int runs) {
    std::vector<Figures> f(counts.size());
    int fds[2];
    if (pipe(fds) != 0) return f;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        run_case(c, n, counts, runs, f.data());
        const auto bytes = static_cast<ssize_t>(f.size() * sizeof(Figures));
        if (write(fds[1], f.data(), static_cast<std::size_t>(bytes)) != bytes) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    const auto bytes = static_cast<ssize_t>(f.size() * sizeof(Figures));
    const bool got = read(fds[0], f.data(), static_cast<std::size_t>(bytes)) == bytes;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!got) f.assign(counts.size(), Figures{});
    return f;
}

// Runs for a case: more for small ones, so that their best is not a noisy one.
int default_runs(std::size_t n) { return n >= 10000000 ? 3 : n >= 1000000 ? 4 : n >= 100000 ? 8 : 20; }

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::size_t> sizes;
    std::vector<std::string> only;
    std::vector<int> counts;
    int runs = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--command") == 0 && i + 1 < argc)
            only.emplace_back(argv[++i]);
        else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) >= 1)
            counts.push_back(std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) >= 1)
            runs = std::atoi(argv[++i]);
        else if (std::strtoull(argv[i], nullptr, 10) >= 10)
            sizes.push_back(std::strtoull(argv[i], nullptr, 10));
        else {
            std::fprintf(stderr, "usage: host_table [--command NAME] [--threads N] [--runs R] [n ...]  (n >= 10)\n");
            return 2;
        }
    }
    if (sizes.empty()) sizes = {10000, 100000, 1000000, 10000000};
    const int all = static_cast<int>(std::thread::hardware_concurrency());
    if (counts.empty()) {
        counts = {1, 2, 4, 8};
        if (all > 8) counts.push_back(all);
    }
    std::printf("%-10s %8s %3s %10s %10s %10s %6s %8s %8s %8s %5s %6s %7s %6s %4s\n", "command", "n", "thr",
                "host ms", "first ms", "engine ms", "ratio", "speed-up", "triads", "eng.tri", "sift", "rows",
                "B/sample", "budget", "same");
    for (const Command &c : kCommands) {
        if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end()) continue;
        for (const std::size_t n : sizes) {
            const std::vector<Figures> all_counts = in_child(c, n, counts, runs > 0 ? runs : default_runs(n));
            const double one = all_counts.front().host;
            for (std::size_t k = 0; k < counts.size(); ++k) {
                const Figures &f = all_counts[k];
                const int threads = counts[k];
                if (f.host <= 0) {
                    std::printf("%-10s %8zu %3d failed\n", c.name, n, threads);
                    continue;
                }
                const double directions = complex_kind(c) ? kNbPhases : 1;
                const double per_sifting = static_cast<double>(f.siftings > 0 ? f.siftings : 1) * directions;
                const double per = complex_kind(c) ? 16.0 : 8.0;
                const double budget = per + 2.0 * per * f.rows + 4.0 * per;
                std::printf("%-10s %8zu %3d %10.2f %10.2f %10.2f %6.2f %8.2f %8.2f %8.2f %5ld %6d %7.1f %6.0f %4s\n",
                            c.name, n, threads, 1e3 * f.host, 1e3 * f.first_host, 1e3 * f.engine, f.host / f.engine,
                            one / f.host, f.host / per_sifting / f.triad, f.engine / per_sifting / f.triad,
                            f.siftings, f.rows, f.peak / static_cast<double>(n), budget, f.same ? "yes" : "NO");
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
