// Reading a signal: text tables (CSV, TSV, blank separated) and sound files.
#ifndef EMD_TOOL_INPUT_H
#define EMD_TOOL_INPUT_H

#include <stdexcept>
#include <string>
#include <string_view>

#include "signal.h"

namespace emd::tool {

// A file that cannot be read or does not hold a signal. The text names the
// file and, for a table, the line.
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The signal in path ("-" for standard input). A sound file is recognised by
// its first bytes, anything else is read as a table. With channels, every
// column of the table (any number of them, T = 0, 1, ...) or channel of the
// sound file is a channel of Signal::channels.
Signal read_signal(const std::string &path, bool channels = false);

// A table of one column (X), two (T, X) or three (T, real part, imaginary
// part). Fields are separated by commas, tabs or blanks, as the first line
// shows; blank lines and lines starting with '#' are skipped; a first line
// with no number in it is a header. name is used in messages.
Signal parse_table(std::string_view data, const std::string &name, bool channels = false);

// A sound file held in memory: mono is a real signal, stereo a complex one
// (left channel the real part), T in seconds.
Signal parse_sound(const std::string &data, const std::string &name, bool channels = false);

// Do these bytes start like a sound file libsndfile reads?
bool looks_like_sound(std::string_view data);

}  // namespace emd::tool

#endif  // EMD_TOOL_INPUT_H
