// The signal the tool decomposes, as read from a file or made up.
#ifndef EMD_TOOL_SIGNAL_H
#define EMD_TOOL_SIGNAL_H

#include <string>
#include <vector>

namespace emd::tool {

struct Signal {
    std::vector<double> t;   // instants, strictly increasing; 0, 1, ... when not given
    std::vector<double> re;  // the samples (the real parts of a complex signal)
    std::vector<double> im;  // imaginary parts; empty for a real signal
    bool is_complex = false;
    bool t_given = false;    // false: the commands get an empty T and make 0, 1, ..., n - 1
    std::string source;      // what messages and the picture call it
    std::string time_label;  // the name of the time axis ("t", "t (s)", "sample", a header name)
    // A signal of many channels (read for multivariate EMD): each column of
    // a table or channel of a sound file, with its name; re and im are empty.
    std::vector<std::vector<double>> channels;
    std::vector<std::string> channel_names;
    std::vector<std::string> warnings;  // what the reader noticed and the user should hear, whole lines

    size_t size() const { return channels.empty() ? re.size() : channels[0].size(); }
};

// The largest signal the commands can take: their counts are 32-bit and
// their records hold n + 4 points.
inline constexpr size_t max_samples = 2147483647 - 4;

}  // namespace emd::tool

#endif  // EMD_TOOL_SIGNAL_H
