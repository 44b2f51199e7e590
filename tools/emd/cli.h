// The command line of emd: options, what runs, what it prints.
#ifndef EMD_TOOL_CLI_H
#define EMD_TOOL_CLI_H

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "decompose.h"
#include "ensemble_run.h"
#include "multivariate_run.h"
#include "plot.h"
#include "spectrum_plot.h"

namespace emd::tool {

// Exit statuses.
enum Exit : int {
    exit_ok = 0,
    exit_failed = 1,    // bad input, or an output file could not be written
    exit_usage = 2,     // bad or conflicting options
    exit_rejected = 3,  // the command rejected its arguments
    exit_interrupted = 130,  // a signal stopped the run; main re-raises it after the cleanup
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    std::optional<Command> command;
    bool multivariate = false;  // --command memd: every column or sound channel a channel
    MultivariateParameters multivariate_parameters;
    Parameters parameters;
    Method method = Method::emd;
    EnsembleParameters ensemble;
    bool threads_given = false;
    std::string output;  // CSV file, empty for none
    std::string plot;    // picture file, empty for none; "-" (like output) is standard output
    std::string plot_format;  // "png" or "svg" from --plot-format, empty for the file name's
    std::string spectrum;  // Hilbert spectrum picture, empty for none
    bool instantaneous = false;  // --output gains instantaneous frequency and amplitude columns
    bool if_method_given = false;
    SpectrumView view;     // --if-method and how --spectrum is drawn
    PictureLabels labels;  // --title, --time-unit, --unit
    std::string input;   // empty: the built-in example
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// UsageError for an unknown option, a missing or malformed value, or an
// option given twice.
Options parse_options(const std::vector<std::string> &args);

// The command for a signal, from --command or from the signal and the
// options; UsageError when they do not go together.
Command choose_command(const Options &options, bool complex_signal, const std::string &source);

// The whole tool: returns the exit status. progress_allowed says whether err
// is a terminal someone watches.
int run(const std::vector<std::string> &args, std::FILE *out, std::FILE *err, bool progress_allowed);

extern const char usage_text[];

}  // namespace emd::tool

#endif  // EMD_TOOL_CLI_H
