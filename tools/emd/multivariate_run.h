// Multivariate EMD in the tool (--command memd): every column of a table or
// channel of a sound file a channel, decomposed together by the engine;
// the table, the long CSV and the picture of its rows.
#ifndef EMD_TOOL_MULTIVARIATE_RUN_H
#define EMD_TOOL_MULTIVARIATE_RUN_H

#include <cstdio>
#include <optional>

#include "decompose.h"
#include "ensemble_run.h"
#include "signal.h"

namespace emd::tool {

struct MultivariateParameters {
    std::optional<double> ndirs;           // directions (default max(64, 2 (N + K)))
    std::optional<double> noise_channels;  // K noise channels (default 0)
};

// The rows of signal.channels: with parameters.stop the stopping test, else
// parameters.iterations (default 10) siftings per IMF; nb_imfs and threads
// from parameters, the noise channels' amplitude and seed from ensemble.
// A value out of range throws LibraryError with the tool's own text.
Decomposition decompose_channels(const Signal &signal, const Parameters &parameters,
                                 const EnsembleParameters &ensemble, const MultivariateParameters &multivariate,
                                 Progress *progress = nullptr);

// Per IMF: iterations, share of the energy of all rows and channels, the
// shortest and longest mean period of its channels; the reconstruction error.
void print_channels_table(std::FILE *out, const Signal &signal, const Decomposition &d);

// The long table: t, channel (its name), then imf1, ..., residue; one line
// per channel and sample, channel after channel; numbers round-trip.
void write_channels_csv(std::FILE *out, const Signal &signal, const Decomposition &d);

}  // namespace emd::tool

#endif  // EMD_TOOL_MULTIVARIATE_RUN_H
