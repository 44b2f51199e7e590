// The signal decomposed when no INPUT is given.
#ifndef EMD_TOOL_EXAMPLE_H
#define EMD_TOOL_EXAMPLE_H

#include "signal.h"

namespace emd::tool {

// Three seconds at 1 kHz: a chirp from 20 to 50 Hz, a 4 Hz tone and a slow
// exponential trend, which EMD should hand back in that order.
Signal example_signal();

}  // namespace emd::tool

#endif  // EMD_TOOL_EXAMPLE_H
