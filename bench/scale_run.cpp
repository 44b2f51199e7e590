// One big decomposition through the simulated host, as a host runs it:
// emdc([], x) (or the command named) on the standard signal of n samples
// (or on Gaussian white noise), with the command's defaults; a complex
// command takes the signal's complex twin (cosines for the sines in the
// imaginary part; noise in both parts). Reports the rows, the wall time, and the
// peak memory in bytes per sample beside the budget it is held to: the
// host's X, two copies of the results (the one handed to the host and the
// host's own) and four doubles per sample of working room (eight for a
// complex signal).
//
//   scale_run [n [command [standard|noise]]]     (EMD_THREADS sets the threads)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "emd_c.h"
#include "emd_host.h"
#include "signals.h"

int main(int argc, char **argv) {
    const std::size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 50000000;
    const char *command = argc > 2 ? argv[2] : "emdc";
    const bool noise = argc > 3 && std::strcmp(argv[3], "noise") == 0;
    const bool complex = command[0] == 'c';
    emdh_set_gateway(emd_c_);
    emdh_reset();
    {
        // The host keeps its own copy of X; ours goes before the run.
        std::vector<double> x = emdbench::standard_signal(n), y;
        if (complex) y = emdbench::standard_twin(n);
        if (noise) {
            std::mt19937_64 bits(1);
            std::normal_distribution<double> gauss;
            for (double &v : x) v = gauss(bits);
            for (double &v : y) v = gauss(bits);
        }
        emdh_push_double(0, 0, nullptr);
        if (complex)
            emdh_push_complex(1, static_cast<int>(n), x.data(), y.data());
        else
            emdh_push_double(1, static_cast<int>(n), x.data());
    }
    const auto start = std::chrono::steady_clock::now();
    emdh_run(command, 2);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    int rows = 0, cols = 0;
    const double *imf = nullptr, *imag = nullptr;
    if (emdh_error_count() != 0 || emdh_output(1, &rows, &cols, &imf, &imag) == 0) {
        std::fprintf(stderr, "%s failed\n", command);
        return 1;
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const double per_sample = static_cast<double>(usage.ru_maxrss) * 1024.0 / static_cast<double>(n);
    const double per = complex ? 16.0 : 8.0;
    const double budget = per + 2.0 * per * rows + 4.0 * per;
    std::printf("%s %s n=%zu rows=%d seconds=%.1f peak=%.1f bytes/sample budget=%.1f (ratio %.2f)\n", command, noise ? "noise" : "standard", n,
                rows, took.count(), per_sample, budget, per_sample / budget);
    emdh_reset();
    return 0;
}
