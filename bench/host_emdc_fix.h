// emdc_fix([], x, 10, 8) on the standard signal through the simulated host
// and the command, as a host runs it: what emdc_bench measures, and the
// host side of engine_bench.
#ifndef EMD_BENCH_HOST_EMDC_FIX_H
#define EMD_BENCH_HOST_EMDC_FIX_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <vector>

#include "emd_c.h"
#include "emd_host.h"
#include "signals.h"

namespace emdbench {

// Times each run into state; OUT: seconds and sifting iterations summed
// over the runs. False when the command failed (state says why).
inline bool run_emdc_fix_through_host(benchmark::State &state, std::size_t n, double &seconds, double &sifts) {
    emdh_set_gateway(emd_c_);
    emdh_reset();
    {
        const std::vector<double> x = standard_signal(n);
        const double iterations = 10, nb_imfs = 8;
        emdh_push_double(0, 0, nullptr);
        emdh_push_double(1, static_cast<int>(n), x.data());
        emdh_push_double(1, 1, &iterations);
        emdh_push_double(1, 1, &nb_imfs);
    }
    seconds = 0.0;
    sifts = 0.0;
    bool ok = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        emdh_run("emdc_fix", 2);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        int rows = 0, cols = 0;
        const double *counts = nullptr, *imag = nullptr;
        if (emdh_output(2, &rows, &cols, &counts, &imag) == 0 || emdh_error_count() != 0) {
            state.SkipWithError("emdc_fix failed");
            ok = false;
            break;
        }
        for (int k = 0; k < cols; ++k) sifts += counts[k];
        seconds += took.count();
    }
    emdh_reset();
    return ok;
}

}  // namespace emdbench

#endif  // EMD_BENCH_HOST_EMDC_FIX_H
