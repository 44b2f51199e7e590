// decompose_many() and ensemble_many(): a batch of signals, each decomposed
// whole on one thread with a workspace of its own, the signals handed out
// in order to the batch's threads. A signal's rows do not depend on which
// thread takes it, so the batch gives the bits of one decomposition at a
// time for any thread count.
//
// The workers never touch the interpreter. The calling thread waits with
// the interpreter's lock released, and every 50 ms takes it back to run
// the signal handlers (Ctrl-C) and the progress callback; either raising
// stops the workers after their current sifting iteration.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "bindings.h"
#include "checked_arrays.h"
#include "emd.h"
#include "engine_options.h"
#include "engine_result.h"
#include "parallel/pool.h"

namespace py = pybind11;

namespace emd::python {
namespace {

// One checked signal of the batch: its samples, its instants (or null) and
// its length.
struct Signal {
    const double *x;
    const double *t;
    std::size_t n;
};

// The batch's shared state: the next signal to hand out, the signals done,
// and the flag that stops everything.
struct Batch {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t done = 0;  // under mutex
};

// The engines' progress callbacks inside the batch: stop when asked.
int stop_asked(void *batch, int, int) noexcept { return static_cast<Batch *>(batch)->stop.load() ? 1 : 0; }
int stop_asked_ensemble(void *batch, long long, long long) noexcept {
    return static_cast<Batch *>(batch)->stop.load() ? 1 : 0;
}

// Decomposes signal i into result, on the worker `worker`; returns its status.
using Job = std::function<int(std::size_t i, int worker, emd_result *result)>;

// Runs job over every signal on `threads` threads (0: the cores available),
// and returns each signal's (imfs, iterations, too_many_extrema). progress,
// when not None, is called as progress(done, total). The longest signals
// are handed out first, so that a short one ends the batch rather than a
// long one started last.
py::list run_batch(Batch &batch, const std::vector<Signal> &signals, int threads, const py::object &progress,
                   const Job &job) {
    const std::size_t count = signals.size();
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return signals[a].n > signals[b].n; });
    std::vector<std::unique_ptr<OwnedResult>> results(count);
    for (auto &r : results) r = std::make_unique<OwnedResult>();
    std::vector<int> statuses(count, EMD_OK);
    const auto workers = static_cast<int>(std::min<std::size_t>(
        static_cast<std::size_t>(detail::resolve_threads(threads)), std::max<std::size_t>(count, 1)));
    auto work = [&](int worker) {
        for (std::size_t k; !batch.stop.load() && (k = batch.next.fetch_add(1)) < count;) {
            const std::size_t i = order[k];
            statuses[i] = job(i, worker, &results[i]->result);
            if (statuses[i] != EMD_OK) batch.stop.store(true);
            std::lock_guard<std::mutex> hold(batch.mutex);
            ++batch.done;
            batch.changed.notify_one();
        }
    };
    bool raised = false;
    {
        py::gil_scoped_release unlocked;
        std::vector<std::thread> pool;
        pool.reserve(static_cast<std::size_t>(workers));
        for (int w = 0; w < workers; ++w) {
            try {
                pool.emplace_back(work, w);
            } catch (const std::system_error &) {
                break;  // fewer threads than asked: the same rows
            }
        }
        // Defensive: not one thread could be had; the calling thread does the work.
        if (pool.empty()) work(0);
        std::size_t reported = 0;
        bool finished = false;
        try {
            while (!finished && !raised) {
                std::size_t done;
                {
                    std::unique_lock<std::mutex> hold(batch.mutex);
                    batch.changed.wait_for(hold, std::chrono::milliseconds(50));
                    done = batch.done;
                }
                finished = done == count || batch.stop.load();
                py::gil_scoped_acquire locked;
                if (PyErr_CheckSignals() != 0) {
                    raised = true;
                } else if (!progress.is_none() && (done != reported || finished)) {
                    try {
                        progress(done, count);
                    } catch (py::error_already_set &e) {
                        e.restore();
                        raised = true;
                    }
                }
                reported = done;
            }
        } catch (...) {
            batch.stop.store(true);
            for (auto &thread : pool) thread.join();
            throw;
        }
        batch.stop.store(batch.stop.load() || raised);
        for (auto &thread : pool) thread.join();
    }
    if (raised) throw py::error_already_set();
    // A failed signal stops the others (EMD_STOPPED): the failure is the one reported.
    for (std::size_t i = 0; i < count; ++i) {
        if (statuses[i] == EMD_OK || statuses[i] == EMD_STOPPED) continue;
        if (statuses[i] == EMD_ERR_NO_MEMORY) throw std::bad_alloc();
        throw py::value_error("signal " + std::to_string(i) + ": " + emd_strerror(statuses[i]));
    }
    py::list rows;
    for (auto &r : results) rows.append(result_tuple(std::move(r)));
    return rows;
}

std::vector<Signal> checked_signals(const py::list &xs, const py::list &ts, bool complex) {
    if (xs.size() != ts.size()) throw py::type_error("decompose_many: as many instants as signals are needed");
    std::vector<Signal> signals;
    signals.reserve(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const py::array x = xs[i];
        const auto n = static_cast<std::size_t>(x.size());
        signals.push_back(
            {signal_samples("decompose_many", x, complex), instants_or_null("decompose_many", ts[i], n), n});
    }
    return signals;
}

// A worker's workspace and the length it was made for.
struct Workspace {
    emd_workspace *raw = nullptr;
    std::size_t n = 0;
    Workspace() = default;
    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;
    Workspace &operator=(Workspace &&other) noexcept {
        std::swap(raw, other.raw);
        std::swap(n, other.n);
        return *this;
    }
    ~Workspace() { emd_workspace_free(raw); }
};

// xs, ts: the checked signals (float64 for EMD_REAL, complex128 otherwise)
// and their instants (float64 or None); the rest as decompose().
py::list decompose_many(const py::list &xs, const py::list &ts, int kind, int ending, double threshold,
                        double tolerance, int iterations, int nb_imfs, int nbphases, bool unsifted_ends,
                        int spline, int criterion, double sd, int s_number, int max_iterations, int threads,
                        const py::object &progress) {
    const bool complex = kind != EMD_REAL;
    const std::vector<Signal> signals = checked_signals(xs, ts, complex);
    Batch batch;
    emd_options options =
        decompose_options(ending, threshold, tolerance, iterations, nb_imfs, nbphases, unsifted_ends, spline,
                          criterion, sd, s_number, max_iterations);
    options.progress = stop_asked;
    options.progress_user = &batch;
    // One workspace per worker, made again only when the length changes.
    std::vector<Workspace> workspaces(static_cast<std::size_t>(detail::kMaxThreads));

    return run_batch(batch, signals, threads, progress, [&](std::size_t i, int worker, emd_result *result) {
        const Signal &s = signals[i];
        Workspace &workspace = workspaces[static_cast<std::size_t>(worker)];
        if (workspace.raw == nullptr || workspace.n != s.n) {
            workspace = Workspace{};
            const int status = emd_workspace_create(&workspace.raw, s.n, kind, nbphases, 1);
            if (status != EMD_OK) return status;
            workspace.n = s.n;
        }
        return complex ? emd_decompose_complex(workspace.raw, s.t, s.x, &options, result)
                       : emd_decompose(workspace.raw, s.t, s.x, &options, result);
    });
}

// The ensembles' batch: xs float64 or complex128 each, the rest as ensemble().
py::list ensemble_many(const py::list &xs, const py::list &ts, bool complex, int method, double noise, int members,
                       int iterations, int nb_imfs, unsigned long long seed, int nbphases, int spline,
                       int threads, const py::object &progress) {
    const std::vector<Signal> signals = checked_signals(xs, ts, complex);
    Batch batch;
    // One thread per signal: the batch spreads the signals instead.
    emd_ensemble_options options = ensemble_options(method, noise, members, iterations, nb_imfs, seed, nbphases, 1, spline);
    options.progress = stop_asked_ensemble;
    options.progress_user = &batch;

    return run_batch(batch, signals, threads, progress, [&](std::size_t i, int, emd_result *result) {
        const Signal &s = signals[i];
        return complex ? emd_ensemble_complex(s.t, s.x, s.n, &options, result)
                       : emd_ensemble(s.t, s.x, s.n, &options, result);
    });
}

}  // namespace

void bind_batch(py::module_ &m) {
    m.def("decompose_many", &decompose_many, py::arg("xs"), py::arg("ts"), py::arg("kind"), py::arg("ending"),
          py::arg("threshold"), py::arg("tolerance"), py::arg("iterations"), py::arg("nb_imfs"),
          py::arg("nbphases"), py::arg("unsifted_ends"), py::arg("spline"), py::arg("criterion"), py::arg("sd"),
          py::arg("s_number"), py::arg("max_iterations"), py::arg("threads"), py::arg("progress"),
          "Decompose a list of checked signals, one per thread at a time; a list of decompose()'s tuples.");
    m.def("ensemble_many", &ensemble_many, py::arg("xs"), py::arg("ts"), py::arg("complex"), py::arg("method"),
          py::arg("noise"), py::arg("ensemble"), py::arg("iterations"), py::arg("nb_imfs"), py::arg("seed"),
          py::arg("nbphases"), py::arg("spline"), py::arg("threads"), py::arg("progress"),
          "Ensemble decompositions of a list of checked signals, one per thread at a time.");
}

}  // namespace emd::python
