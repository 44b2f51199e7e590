// The tool's decomposition: the options checked with the command's rules
// and texts, then one call of the engine, whose progress callback feeds the
// progress line and honours a request to stop.
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "decompose.h"
#include "interrupt.h"
#include "emd.h"

namespace emd::tool {
namespace {

bool is_whole_in(double v, double low, double high) {
    return std::isfinite(v) && v == std::trunc(v) && v >= low && v <= high;
}

// Counts from 0 to 4294967295; those past the 32-bit signed range set no
// practical limit.
int count_from_whole(double v) { return v > static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(v); }

int truncated_or_zero(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
    return static_cast<int>(v);
}

[[noreturn]] void refuse(const std::string &text) { throw LibraryError({text}); }

// The options as the command reads them, in its order: STOP or the
// iterations, NB_IMFS, NBPHASES.
emd_options command_options(Command command, const Parameters &p) {
    const bool complex = takes_complex(command);
    const bool fixed = sifts_fixed(command);
    emd_options o;
    emd_options_init(&o, fixed ? EMD_FIXED_ITERATIONS : EMD_STOPPING_TEST);
    if (!fixed && !p.stop.empty()) {
        if (p.stop.size() > 2) refuse("STOP must be a real vector of 1 or 2 elements.");
        o.threshold = p.stop[0];
        if (p.stop.size() == 2) o.tolerance = p.stop[1];
        if (o.threshold <= 0) refuse("threshold must be a positive number");
        if (o.threshold >= 1) refuse("threshold should be lower than 1");
        if (o.tolerance < 0 || o.tolerance >= 1) refuse("tolerance must be a real number in [O,1]");
        if (std::isnan(o.threshold) || std::isnan(o.tolerance)) refuse("threshold must be a positive number");
    }
    if (fixed && p.iterations) {
        const double v = *p.iterations;
        if (complex) {
            if (!is_whole_in(v, 0.0, 4294967295.0))
                refuse(std::to_string(truncated_or_zero(v)) + ": The number of iterations must be a positive integer");
            o.iterations = count_from_whole(v);
        } else {
            if (!is_whole_in(v, -2147483648.0, 2147483647.0))
                refuse("The number of iterations must be a positive integer");
            // No sifting at all for a count below 1.
            o.iterations = v < 1 ? 0 : static_cast<int>(v);
        }
    }
    if (p.nb_imfs) {
        if (!is_whole_in(*p.nb_imfs, 0.0, 4294967295.0)) refuse("NB_IMFS must be a positive integer");
        o.nb_imfs = count_from_whole(*p.nb_imfs);
    }
    if (complex && p.nbphases) {
        if (!is_whole_in(*p.nbphases, 1.0, 2147483647.0)) refuse("NBPHASES must be a positive integer");
        o.nbphases = static_cast<int>(*p.nbphases);
    }
    return o;
}

int kind_of(Command command) {
    switch (command) {
        case Command::cemdc:
        case Command::cemdc_fix: return EMD_COMPLEX_CURVES;
        case Command::cemdc2:
        case Command::cemdc2_fix: return EMD_COMPLEX_PROJECTIONS;
        default: return EMD_REAL;
    }
}

struct WorkspaceDeleter {
    void operator()(emd_workspace *w) const { emd_workspace_free(w); }
};
struct ResultGuard {
    emd_result r{};
    ~ResultGuard() { emd_result_free(&r); }
};

}  // namespace

int follow(void *user, int imf, int iterations) {
    auto &f = *static_cast<Follow *>(user);
    if (imf != f.imf) {
        f.finished += f.current;
        f.imf = imf;
    }
    f.current = iterations;
    f.progress->imf = imf;
    f.progress->iterations = f.finished + iterations;
    return f.progress->stop_requested.load() || interrupted() ? 1 : 0;
}

void take_rows(const emd_result &r, Decomposition &d) {
    const size_t n = r.n;
    const bool complex = r.is_complex != 0;
    const auto rows = static_cast<size_t>(r.rows);
    d.re.assign(rows, std::vector<double>(n));
    if (complex) d.im.assign(rows, std::vector<double>(n));
    for (size_t k = 0; k < rows; ++k) {
        const double *row = r.imfs + k * (complex ? 2 * n : n);
        for (size_t i = 0; i < n; ++i) {
            if (complex) {
                d.re[k][i] = row[2 * i];
                d.im[k][i] = row[2 * i + 1];
            } else {
                d.re[k][i] = row[i];
            }
        }
        if (k + 1 < rows) d.iterations.push_back(r.iterations[k]);
    }
    if (r.too_many_extrema > 0) d.notes.emplace_back("Too many extrema, interpolation may be unreliable");
}

Decomposition decompose(Command command, const Signal &signal, const Parameters &parameters, Progress *progress) {
    check_signal(command, signal);
    emd_options o = command_options(command, parameters);
    const bool complex = takes_complex(command);
    const size_t n = signal.size();

    emd_workspace *raw = nullptr;
    int status = emd_workspace_create(&raw, n, kind_of(command), complex ? o.nbphases : 0, parameters.threads);
    std::unique_ptr<emd_workspace, WorkspaceDeleter> workspace(raw);
    Follow f;
    if (progress) {
        f.progress = progress;
        o.progress = follow;
        o.progress_user = &f;
    }
    ResultGuard result;
    const double *t = signal.t_given ? signal.t.data() : nullptr;
    if (status == EMD_OK) {
        if (complex) {
            std::vector<double> z(2 * n);
            for (size_t i = 0; i < n; ++i) {
                z[2 * i] = signal.re[i];
                z[2 * i + 1] = signal.im[i];
            }
            status = emd_decompose_complex(workspace.get(), t, z.data(), &o, &result.r);
        } else {
            status = emd_decompose(workspace.get(), t, signal.re.data(), &o, &result.r);
        }
    }
    if (status == EMD_STOPPED) throw Interrupted();
    if (status != EMD_OK) throw std::runtime_error(std::string(command_name(command)) + ": " + emd_strerror(status));

    Decomposition d;
    d.command = command;
    take_rows(result.r, d);
    return d;
}

}  // namespace emd::tool
