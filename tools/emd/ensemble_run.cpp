/*
 * Runs the ensemble methods on a signal: the options the caller gave are written over the engine's
 * defaults, the samples are passed in the layout the engine takes, and its status becomes either a
 * Decomposition or an exception. decompose_ensemble drives this and hands the engine
 * follow_members as a callback, so that one Progress object carries the member count out and a
 * stop request in. The other functions translate between the user's word for a method, the enum
 * and the command name that messages show.
 */
#include "ensemble_run.h"

#include <string>
#include <vector>

#include "emd.h"
#include "interrupt.h"

namespace emd::tool {
namespace {

// In the commands' order: NOISE, ENSEMBLE, iterations, NB_IMFS, SEED, NBPHASES.
emd_ensemble_options ensemble_options(Method method, const Parameters &p, const EnsembleParameters &e) {
    using options::Argument;
    emd_ensemble_options o;
    // The defaults come first, so that an option left out keeps the engine's value. A method other
    // than ceemdan selects EEMD here.
    emd_ensemble_options_init(&o, method == Method::ceemdan ? EMD_CEEMDAN : EMD_EEMD);
    if (e.noise) o.noise = checked_option(Argument::noise, *e.noise);
    // The check gets the double itself, before the cast: converting a double outside the range of
    // int is undefined behaviour.
    if (e.ensemble) o.ensemble = static_cast<int>(checked_option(Argument::ensemble, *e.ensemble));
    if (p.iterations) o.iterations = static_cast<int>(checked_option(Argument::iterations, *p.iterations));
    if (p.nb_imfs) o.nb_imfs = static_cast<int>(checked_option(Argument::ensemble_nb_imfs, *p.nb_imfs));
    if (e.seed) o.seed = static_cast<unsigned long long>(checked_option(Argument::seed, *e.seed));
    if (p.nbphases) o.nbphases = static_cast<int>(checked_option(Argument::nbphases, *p.nbphases));
    if (p.spline) o.spline = *p.spline;
    o.threads = e.threads;
    return o;
}

// user is the Progress that decompose_ensemble stored in progress_user. A return of 1 asks the
// engine to stop.
int follow_members(void *user, long long done, long long total) {
    auto &p = *static_cast<Progress *>(user);
    p.members_total = total;
    p.members_done = done;
    return p.stop_requested.load() || interrupted() ? 1 : 0;
}

}  // namespace

std::optional<Method> parse_method(std::string_view name) {
    if (name == "emd") return Method::emd;
    if (name == "eemd") return Method::eemd;
    if (name == "ceemdan") return Method::ceemdan;
    return std::nullopt;
}

const char *method_command_name(Method method) {
    switch (method) {
        case Method::eemd: return "eemdc";
        case Method::ceemdan: return "ceemdanc";
        default: return "";
    }
}

Decomposition decompose_ensemble(Method method, const Signal &signal, const Parameters &parameters,
                                 const EnsembleParameters &ensemble, Progress *progress) {
    const bool complex = signal.is_complex;
    check_signal(complex ? Command::cemdc2_fix : Command::emdc_fix, signal);
    emd_ensemble_options o = ensemble_options(method, parameters, ensemble);
    if (progress) {
        o.progress = follow_members;
        o.progress_user = progress;
    }
    const size_t n = signal.size();
    // Null when the times were not given, even if signal.t holds the sample numbers parse_table
    // filled in.
    const double *t = signal.t_given ? signal.t.data() : nullptr;
    ResultGuard result;
    int status;
    if (complex) {
        // Real and imaginary parts alternate: re {1, 2} and im {3, 4} become z = {1, 3, 2, 4}.
        std::vector<double> z(2 * n);
        for (size_t i = 0; i < n; ++i) {
            z[2 * i] = signal.re[i];
            z[2 * i + 1] = signal.im[i];
        }
        status = emd_ensemble_complex(t, z.data(), n, &o, &result.r);
    } else {
        status = emd_ensemble(t, signal.re.data(), n, &o, &result.r);
    }
    // Tested before the general failure, so that a stop the user asked for does not surface as a
    // runtime_error.
    if (status == EMD_STOPPED) throw Interrupted();
    if (status != EMD_OK) throw std::runtime_error(std::string(method_command_name(method)) + ": " + emd_strerror(status));

    Decomposition d;
    d.command = complex ? Command::cemdc2_fix : Command::emdc_fix;
    d.made_by = method_command_name(method);
    take_rows(result.r, d);
    return d;
}

}  // namespace emd::tool
