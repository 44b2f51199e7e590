// A progress line on standard error for decompositions that take a while.
#ifndef EMD_TOOL_PROGRESS_H
#define EMD_TOOL_PROGRESS_H

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "decompose.h"

namespace emd::tool {

// One line, rewritten in place ("\r") and wiped when the work is done. It
// stays silent until delay has passed, so that quick runs print nothing.
class ProgressLine {
public:
    ProgressLine(std::FILE *out, std::chrono::milliseconds delay);
    // Shows the state if the delay has passed since construction.
    void update(const Progress &progress);
    // Wipes the line if one was shown.
    void clear();
    bool shown() const { return width_ > 0; }

private:
    std::FILE *out_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::milliseconds delay_;
    size_t width_ = 0;
};

// The text of the line.
std::string progress_text(int imf, long long iterations, double seconds);
// The text of the line for an ensemble.
std::string members_text(long long done, long long total, double seconds);

// Runs the decomposition on a worker thread and keeps the line up to date
// while it runs; the decomposition's result or its exception comes back.
// The same for any decomposition work(progress).
Decomposition run_with_progress(const std::function<Decomposition(Progress *)> &work, ProgressLine &line);

Decomposition decompose_with_progress(Command command, const Signal &signal, const Parameters &parameters,
                                      ProgressLine &line);

}  // namespace emd::tool

#endif  // EMD_TOOL_PROGRESS_H
