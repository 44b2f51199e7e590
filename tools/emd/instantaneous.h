// Instantaneous amplitude and frequency of a decomposition's IMFs, by the
// engine (include/emd.h), for the CSV columns and the spectrum picture.
#ifndef EMD_TOOL_INSTANTANEOUS_H
#define EMD_TOOL_INSTANTANEOUS_H

#include <cstdio>
#include <string>
#include <vector>

#include "decompose.h"
#include "signal.h"

namespace emd::tool {

struct Instantaneous {
    std::vector<std::vector<double>> amplitude;  // one row per IMF, the residue left out
    std::vector<std::vector<double>> frequency;  // cycles per unit of T; signed for a complex signal
};

// By the method (an emd_hht_method); std::runtime_error when the engine
// fails (it does not for a decomposition of a signal the tool has read and
// a method the options have checked).
Instantaneous instantaneous(const Signal &signal, const Decomposition &d, int method = 0);

// A column of the CSV file beside the decomposition's own.
struct Column {
    std::string name;
    const std::vector<double> *values;
};

// freq_imf1, amp_imf1, freq_imf2, ...
std::vector<Column> instantaneous_columns(const Instantaneous &hht);

}  // namespace emd::tool

#endif  // EMD_TOOL_INSTANTANEOUS_H
