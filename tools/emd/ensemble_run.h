// The noise-assisted decompositions of the tool (--method eemd|ceemdan):
// the options checked with the rules and texts of the commands eemdc and
// ceemdanc, then one call of the engine's ensemble.
#ifndef EMD_TOOL_ENSEMBLE_RUN_H
#define EMD_TOOL_ENSEMBLE_RUN_H

#include <optional>
#include <string_view>

#include "decompose.h"

namespace emd::tool {

enum class Method { emd, eemd, ceemdan };

std::optional<Method> parse_method(std::string_view name);
// The host command of the same method: "eemdc" or "ceemdanc" ("" for emd).
const char *method_command_name(Method method);

struct EnsembleParameters {
    std::optional<double> noise;
    std::optional<double> ensemble;
    std::optional<double> seed;
    int threads = 0;  // 0: the cores available (or EMD_THREADS)
};

// The decomposition of signal (real or complex) by an ensemble method, with
// the iterations, NB_IMFS and NBPHASES of parameters. A refusal throws
// LibraryError with the command's text. progress, when given, counts the
// members done.
Decomposition decompose_ensemble(Method method, const Signal &signal, const Parameters &parameters,
                                 const EnsembleParameters &ensemble, Progress *progress = nullptr);

}  // namespace emd::tool

#endif  // EMD_TOOL_ENSEMBLE_RUN_H
