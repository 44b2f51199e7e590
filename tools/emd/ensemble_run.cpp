#include "ensemble_run.h"

#include <cmath>
#include <string>
#include <vector>

#include "emd.h"
#include "interrupt.h"

namespace emd::tool {
namespace {

bool is_whole_in(double v, double low, double high) {
    return std::isfinite(v) && v == std::trunc(v) && v >= low && v <= high;
}

[[noreturn]] void refuse(const std::string &text) { throw LibraryError({text}); }

// In the commands' order: NOISE, ENSEMBLE, iterations, NB_IMFS, SEED, NBPHASES.
emd_ensemble_options ensemble_options(Method method, const Parameters &p, const EnsembleParameters &e) {
    emd_ensemble_options o;
    emd_ensemble_options_init(&o, method == Method::ceemdan ? EMD_CEEMDAN : EMD_EEMD);
    if (e.noise) {
        if (!(std::isfinite(*e.noise) && *e.noise > 0)) refuse("NOISE must be a positive number");
        o.noise = *e.noise;
    }
    if (e.ensemble) {
        if (!is_whole_in(*e.ensemble, 1, 2147483647.0)) refuse("ENSEMBLE must be a positive integer");
        o.ensemble = static_cast<int>(*e.ensemble);
    }
    if (p.iterations) {
        if (!is_whole_in(*p.iterations, 1, 2147483647.0)) refuse("The number of iterations must be a positive integer");
        o.iterations = static_cast<int>(*p.iterations);
    }
    if (p.nb_imfs) {
        if (!is_whole_in(*p.nb_imfs, 1, 2147483647.0)) refuse("NB_IMFS must be a positive integer");
        o.nb_imfs = static_cast<int>(*p.nb_imfs);
    }
    if (e.seed) {
        if (!is_whole_in(*e.seed, 0, 9007199254740992.0)) refuse("SEED must be a whole number from 0 to 2^53");
        o.seed = static_cast<unsigned long long>(*e.seed);
    }
    if (p.nbphases) {
        if (!is_whole_in(*p.nbphases, 1, 2147483647.0)) refuse("NBPHASES must be a positive integer");
        o.nbphases = static_cast<int>(*p.nbphases);
    }
    o.threads = e.threads;
    return o;
}

int follow_members(void *user, long long done, long long total) {
    auto &p = *static_cast<Progress *>(user);
    p.members_total = total;
    p.members_done = done;
    return p.stop_requested.load() || interrupted() ? 1 : 0;
}

struct ResultGuard {
    emd_result r{};
    ~ResultGuard() { emd_result_free(&r); }
};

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
    const double *t = signal.t_given ? signal.t.data() : nullptr;
    ResultGuard result;
    int status;
    if (complex) {
        std::vector<double> z(2 * n);
        for (size_t i = 0; i < n; ++i) {
            z[2 * i] = signal.re[i];
            z[2 * i + 1] = signal.im[i];
        }
        status = emd_ensemble_complex(t, z.data(), n, &o, &result.r);
    } else {
        status = emd_ensemble(t, signal.re.data(), n, &o, &result.r);
    }
    if (status == EMD_STOPPED) throw Interrupted();
    if (status != EMD_OK) throw std::runtime_error(std::string(method_command_name(method)) + ": " + emd_strerror(status));

    Decomposition d;
    d.command = complex ? Command::cemdc2_fix : Command::emdc_fix;
    d.made_by = method_command_name(method);
    take_rows(result.r, d);
    return d;
}

}  // namespace emd::tool
