// The tool's decomposition: the options checked with the command's rules
// and texts, then one call of the engine, whose progress callback feeds the
// progress line and honours a request to stop.
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "decompose.h"
#include "interrupt.h"
#include "emd.h"

namespace emd::tool {
namespace {

// The options as the command reads them, in its order: STOP or the
// iterations, NB_IMFS, NBPHASES.
emd_options command_options(Command command, const Parameters &p) {
    using options::Argument;
    const bool complex = takes_complex(command);
    const bool fixed = sifts_fixed(command);
    emd_options o;
    // Sets every default first; the lines below overwrite only what the user gave, so this call
    // must stay ahead of them.
    emd_options_init(&o, fixed ? EMD_FIXED_ITERATIONS : EMD_STOPPING_TEST);
    if (!fixed && !p.stop.empty()) {
        // STOP holds at most a threshold and a tolerance; a longer vector is refused with the
        // threshold rule's type text.
        if (p.stop.size() > 2) throw LibraryError({options::rule(Argument::threshold).host_type});
        o.threshold = checked_option(Argument::threshold, p.stop[0]);
        if (p.stop.size() == 2) o.tolerance = checked_option(Argument::tolerance, p.stop[1]);
    }
    if (fixed && p.iterations) {
        // The command's rule and text, and the tool's own floor: a count
        // below 1 would sift nothing.
        const options::Rule &command_rule = options::rule(complex ? Argument::complex_command_iterations
                                                                  : Argument::real_command_iterations);
        const double v = *p.iterations;
        // The value must pass both rules, but the refusal always carries the command's own text.
        if (!options::accepts(command_rule, v) || !options::accepts(options::rule(Argument::iterations), v)) {
            options::Text text;
            throw LibraryError({options::host_refusal(command_rule, v, text)});
        }
        o.iterations = static_cast<int>(v);
    }
    if (p.nb_imfs) {
        const double v = checked_option(Argument::nb_imfs, *p.nb_imfs);
        // Converting a double beyond int's range is undefined, so a huge count such as 1e12 is
        // held at INT_MAX.
        o.nb_imfs = v > static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(v);
    }
    if (p.spline) o.spline = *p.spline;
    // A number of phases given with a real command is ignored, not refused.
    if (complex && p.nbphases) o.nbphases = static_cast<int>(checked_option(Argument::nbphases, *p.nbphases));
    if (!fixed) o.criterion = p.criterion;
    // These three are copied without a check, since Parameters requires them to be checked
    // already; the casts to int rely on that.
    if (p.sd) o.sd = *p.sd;
    if (p.s_number) o.s_number = static_cast<int>(*p.s_number);
    if (p.max_iterations) o.max_iterations = static_cast<int>(*p.max_iterations);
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

}  // namespace

// iterations restarts with each IMF, so the total is kept in two parts. If IMF 1 last reported 10
// and IMF 2 now reports 3, finished becomes 10 and the progress shows 13. The old current must be
// added before it is overwritten below. user must be a Follow whose progress is set.
int follow(void *user, int imf, int iterations) {
    auto &f = *static_cast<Follow *>(user);
    if (imf != f.imf) {
        f.finished += f.current;
        f.imf = imf;
    }
    f.current = iterations;
    f.progress->imf = imf;
    f.progress->iterations = f.finished + iterations;
    // Nonzero asks the engine to stop, which decompose() turns into Interrupted.
    return f.progress->stop_requested.load() || interrupted() ? 1 : 0;
}

double checked_option(options::Argument argument, double value) {
    const options::Rule &rule = options::rule(argument);
    options::Text text;
    if (!options::accepts(rule, value)) throw LibraryError({options::host_refusal(rule, value, text)});
    return value;
}

void take_rows(const emd_result &r, Decomposition &d) {
    const size_t n = r.n;
    const bool complex = r.is_complex != 0;
    const auto rows = static_cast<size_t>(r.rows);
    d.re.assign(rows, std::vector<double>(n));
    if (complex) d.im.assign(rows, std::vector<double>(n));
    for (size_t k = 0; k < rows; ++k) {
        // Complex rows interleave real and imaginary parts and so take 2n doubles: with n = 100,
        // row 2 starts at 400, against 200 for a real one.
        const double *row = r.imfs + k * (complex ? 2 * n : n);
        for (size_t i = 0; i < n; ++i) {
            if (complex) {
                d.re[k][i] = row[2 * i];
                d.im[k][i] = row[2 * i + 1];
            } else {
                d.re[k][i] = row[i];
            }
        }
        // The last row is the residue, which has no iteration count.
        if (k + 1 < rows) d.iterations.push_back(r.iterations[k]);
    }
    if (r.too_many_extrema > 0) d.notes.emplace_back("Too many extrema, interpolation may be unreliable");
}

Decomposition decompose(Command command, const Signal &signal, const Parameters &parameters, Progress *progress) {
    check_signal(command, signal);
    // Options come before the workspace: a refusal then throws with nothing allocated, and the
    // workspace needs the final nbphases.
    emd_options o = command_options(command, parameters);
    const bool complex = takes_complex(command);
    const size_t n = signal.size();

    emd_workspace *raw = nullptr;
    int status = emd_workspace_create(&raw, n, kind_of(command), complex ? o.nbphases : 0, parameters.threads);
    // Ownership is taken before status is looked at, so each throw below releases the workspace.
    std::unique_ptr<emd_workspace, WorkspaceDeleter> workspace(raw);
    // The engine holds a pointer to f during the call, so f must outlive it. Without a Progress no
    // callback is set, and this run is not stopped through follow().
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
            // Interleaves the two parts, the layout take_rows() undoes on the way back.
            std::vector<double> z(2 * n);
            for (size_t i = 0; i < n; ++i) {
                z[2 * i] = signal.re[i];
                z[2 * i + 1] = signal.im[i];
            }
            status = emd_decompose_complex(workspace.get(), t, z.data(), &o, &result.r);
        } else if (parameters.masks) {
            // Masks present but empty mean the automatic rule, passed as a null pointer with count
            // 0.
            emd_mask_options m;
            emd_mask_options_init(&m);
            m.masks = parameters.masks->empty() ? nullptr : parameters.masks->data();
            m.mask_count = static_cast<int>(parameters.masks->size());
            m.amplitudes = parameters.mask_amplitudes.empty() ? nullptr : parameters.mask_amplitudes.data();
            m.amplitude_count = static_cast<int>(parameters.mask_amplitudes.size());
            if (parameters.mask_phases) m.phases = *parameters.mask_phases;
            status = emd_mask_sift(workspace.get(), t, signal.re.data(), &o, &m, &result.r);
        } else {
            status = emd_decompose(workspace.get(), t, signal.re.data(), &o, &result.r);
        }
    }
    // Tested before the general failure so that a requested stop has its own type. Interrupted is
    // itself a runtime_error, so a caller must catch it first.
    if (status == EMD_STOPPED) throw Interrupted();
    if (status != EMD_OK) throw std::runtime_error(std::string(command_name(command)) + ": " + emd_strerror(status));

    Decomposition d;
    d.command = command;
    if (parameters.masks) d.made_by = "masked sifting";
    // Copies the rows out, as result frees the engine's arrays on return.
    take_rows(result.r, d);
    return d;
}

}  // namespace emd::tool
