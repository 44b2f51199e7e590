/*
 * Runs a decomposition on a worker thread while the calling thread turns shared counters into one
 * terminal line. The work is handed a Progress object; the caller wakes about every 200 ms and
 * passes it to the line, which picks the wording and overwrites the text before. Once the worker
 * ends, the line is wiped first, and only then is the result or exception taken.
 */
#include "progress.h"

#include <future>

namespace emd::tool {

ProgressLine::ProgressLine(std::FILE *out, std::chrono::milliseconds delay)
    : out_(out), start_(std::chrono::steady_clock::now()), delay_(delay) {}

std::string progress_text(int imf, long long iterations, double seconds) {
    char buf[128];
    // A decomposition made in one call shows no IMF until it is done.
    if (imf <= 0)
        std::snprintf(buf, sizeof buf, "emd: decomposing (%.0f s)", seconds);
    else
        std::snprintf(buf, sizeof buf, "emd: sifting IMF %d, %lld iterations so far (%.0f s)", imf, iterations,
                      seconds);
    return buf;
}

std::string members_text(long long done, long long total, double seconds) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "emd: %lld of %lld member decompositions done (%.0f s)", done, total, seconds);
    return buf;
}

void ProgressLine::update(const Progress &progress) {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    if (elapsed < delay_) return;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const long long members = progress.members_total.load();
    std::string text = members > 0 ? members_text(progress.members_done.load(), members, seconds)
                                   : progress_text(progress.imf.load(), progress.iterations.load(), seconds);
    // Pad over the end of a longer previous line.
    const size_t length = text.size();
    if (text.size() < width_) text.append(width_ - text.size(), ' ');
    std::fputc('\r', out_);
    std::fputs(text.c_str(), out_);
    std::fflush(out_);
    // The length before padding counts, and it only grows until clear(): after 48 characters, a
    // text of 45 leaves width_ at 48, so that wiping covers the longest text shown.
    if (length > width_) width_ = length;
}

void ProgressLine::clear() {
    if (width_ == 0) return;
    std::fputc('\r', out_);
    for (size_t i = 0; i < width_; ++i) std::fputc(' ', out_);
    std::fputc('\r', out_);
    std::fflush(out_);
    // Makes shown() false and a second call print nothing.
    width_ = 0;
}

Decomposition decompose_with_progress(Command command, const Signal &signal, const Parameters &parameters,
                                      ProgressLine &line) {
    return run_with_progress([&](Progress *progress) { return decompose(command, signal, parameters, progress); },
                             line);
}

Decomposition run_with_progress(const std::function<Decomposition(Progress *)> &work, ProgressLine &line) {
    // Declared before the future and so destroyed after it: a future from std::async waits for its
    // thread when destroyed, so the worker cannot outlive these counters even if update() throws.
    Progress progress;
    // Only the worker talks to the host; this thread only reads the counters.
    auto result = std::async(std::launch::async, [&] { return work(&progress); });
    while (result.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) line.update(progress);
    line.clear();
    return result.get();
}

}  // namespace emd::tool
