/*
 * Turns a count of warnings into host output: one handler call carrying the count when a handler
 * is installed, otherwise one console or warning call per occurrence.
 */
#include "gateway/warnings.h"

#include <atomic>
#include <cstring>

#include "emd_c.h"
#include "gateway/host.h"

namespace emd::detail {
namespace {

// Set once by an adapter when it loads; read by the calling thread of each
// command.
std::atomic<emd_warning_handler> g_handler{nullptr};
std::atomic<void *> g_user{nullptr};

}  // namespace

void show_warning(WarningChannel channel, const char *text, unsigned long long times) noexcept {
    if (times == 0) return;
    if (const emd_warning_handler handler = g_handler.load()) {
        char line[256];
        std::size_t length = std::strlen(text);
        // Text of 256 characters or more is cut to 255 to leave room for the NUL. Trailing
        // newlines are then dropped for the handler only.
        if (length >= sizeof line) length = sizeof line - 1;
        std::memcpy(line, text, length);
        while (length > 0 && line[length - 1] == '\n') --length;
        line[length] = '\0';
        handler(g_user.load(), line, times);
        return;
    }
    for (unsigned long long k = 0; k < times; ++k) {
        if (channel == WarningChannel::console)
            sciprint("%s", text);
        else
            mexWarnMsgTxt(text);
    }
}

}  // namespace emd::detail

extern "C" EMD_API void emd_set_warning_handler(emd_warning_handler handler, void *user) noexcept {
    // Stored before the handler, so a thread that sees the new handler does not pair it with the
    // earlier user pointer.
    emd::detail::g_user.store(user);
    emd::detail::g_handler.store(handler);
}
