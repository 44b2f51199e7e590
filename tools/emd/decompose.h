// Running a decomposition: the tool checks the options as the command
// would and runs the whole decomposition through the engine (include/emd.h)
// in one call; the same run through the simulated host and the command's
// gateway is kept to show that both paths give the same rows.
#ifndef EMD_TOOL_DECOMPOSE_H
#define EMD_TOOL_DECOMPOSE_H

#include <atomic>
#include <optional>

#include "options/argument_rules.h"
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "emd.h"
#include "signal.h"

namespace emd::tool {

enum class Command { emdc, emdc_fix, cemdc, cemdc_fix, cemdc2, cemdc2_fix };

const char *command_name(Command command);
std::optional<Command> parse_command(std::string_view name);
bool takes_complex(Command command);
bool sifts_fixed(Command command);  // a fixed number of iterations, no stopping test

// The optional arguments, passed to the command as given; what is absent is
// passed as an empty matrix, so that the command keeps its own default.
struct Parameters {
    std::vector<double> stop;         // threshold[, tolerance]
    std::optional<double> iterations; // the fixed commands' iteration count
    std::optional<double> nb_imfs;
    std::optional<double> nbphases;   // complex commands
    std::optional<int> spline;        // an emd_spline, real signals
    int threads = 0;                  // 0: EMD_THREADS, or the cores this process may use
    int criterion = EMD_THRESHOLD;    // the stopping test's emd_criterion (real signals)
    std::optional<double> sd;         // checked: the Cauchy criterion's bound
    std::optional<double> s_number;   // checked: the S-number criterion's count
    std::optional<double> max_iterations;  // checked: most iterations of one IMF
    // Masked sifting (real signals): the masks' frequencies in cycles per
    // unit of T, empty for the automatic rule; their amplitudes (none: the
    // residue's deviation, one for all, or one per mask) and phases; all
    // checked by the library's rules but the Nyquist frequency's.
    std::optional<std::vector<double>> masks;
    std::vector<double> mask_amplitudes;
    std::optional<int> mask_phases;
};

struct Decomposition {
    Command command = Command::emdc;
    std::vector<std::vector<double>> re;  // one row per IMF in the order found, the residue last
    std::vector<std::vector<double>> im;  // the same rows' imaginary parts (complex commands)
    std::vector<int> iterations;          // sifting iterations of each IMF
    std::vector<std::string> notes;       // warnings and console text of the library, once each
    const char *made_by = nullptr;        // the ensemble command whose rows these are, else null
    // Multivariate EMD: channels[row][channel], n samples each, the residue
    // last (re and im are empty).
    std::vector<std::vector<std::vector<double>>> channels;

    // The command's name, or the ensemble command's.
    const char *name() const { return made_by != nullptr ? made_by : command_name(command); }

    size_t row_count() const { return channels.empty() ? re.size() : channels.size(); }
    size_t imf_count() const { return row_count() == 0 ? 0 : row_count() - 1; }
};

// The command rejected its arguments; messages holds the texts it gave,
// exactly.
struct LibraryError : std::runtime_error {
    explicit LibraryError(std::vector<std::string> texts);
    std::vector<std::string> messages;
};

// value under the command's rule for the argument, or a LibraryError with
// the command's text.
double checked_option(options::Argument argument, double value);

// What a running decomposition has done so far, for a progress line read
// from another thread; stop_requested (set from anywhere, a signal handler
// included) ends it early.
struct Progress {
    std::atomic<int> imf{0};                // the IMF being sifted now (from 1)
    std::atomic<long long> iterations{0};   // sifting iterations so far, all IMFs
    std::atomic<long long> members_done{0}; // ensembles: member decompositions done, of
    std::atomic<long long> members_total{0};//   members_total (0 for a plain decomposition)
    std::atomic<bool> stop_requested{false};
};

// The decomposition was stopped through Progress::stop_requested.
struct Interrupted : std::runtime_error {
    Interrupted() : std::runtime_error("interrupted") {}
};

// The engine's workspace and result, released at the end of a scope.
struct WorkspaceDeleter {
    void operator()(emd_workspace *w) const { emd_workspace_free(w); }
};
struct ResultGuard {
    emd_result r{};
    ResultGuard() = default;
    ResultGuard(const ResultGuard &) = delete;
    ResultGuard &operator=(const ResultGuard &) = delete;
    ~ResultGuard() { emd_result_free(&r); }
};

// The engine's progress callback over a Progress (progress_user a Follow):
// the iterations of the IMFs finished, the IMF being sifted and its
// iterations so far; asks to stop when the run is to end.
struct Follow {
    Progress *progress = nullptr;
    long long finished = 0;
    int imf = 0;
    int current = 0;
};
int follow(void *user, int imf, int iterations);

// The decomposition of signal by command, through the engine. Options are
// checked as the command checks them, and a refusal throws LibraryError
// with the command's text.
Decomposition decompose(Command command, const Signal &signal, const Parameters &parameters,
                        Progress *progress = nullptr);

// The engine's rows (the residue last) and counts into d's rows,
// iterations (the IMFs' only) and notes.
void take_rows(const emd_result &r, Decomposition &d);

// Throws std::logic_error unless the signal is one the command can take
// (a reader made it: sizes agree, within max_samples).
void check_signal(Command command, const Signal &signal);

// The same through the simulated host: the command itself, by one call with
// every argument as given.
Decomposition decompose_in_one_call(Command command, const Signal &signal, const Parameters &parameters);

}  // namespace emd::tool

#endif  // EMD_TOOL_DECOMPOSE_H
