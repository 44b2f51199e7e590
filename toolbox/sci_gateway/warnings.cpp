// The library's warnings, as Scilab users expect them.
//
// The library reports a warning through the host's mexWarnMsgTxt (real
// signals) or sciprint (complex signals), once per occurrence: a long
// decomposition may report the same text dozens of times. During a command
// call the adapter takes both calls and keeps each distinct text with the
// number of times it came; at the end of the call each text goes once
// through Scilab's own warning output (Sciwarning), which honours
// warning("off") and warning("stop"). The library prints nothing else
// through these two functions, and only the calling thread reports (workers
// never talk to the host), so the collection needs no lock.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bridge.h"
#include "emd_c.h"
#include "rebind.h"

// Scilab's own output functions, exported by libscilab-cli; Sciwarning has
// no public header.
extern "C" {
int Sciwarning(const char *format, ...);
void sciprint(const char *format, ...);
void mexWarnMsgTxt(const char *text);
}

namespace emd_toolbox {
namespace {

struct Collected {
    std::string text;
    long count;
};

bool collecting = false;
std::vector<Collected> collected;

void collect(std::string text) noexcept {
    try {
        while (!text.empty() && text.back() == '\n') text.pop_back();
        for (Collected &entry : collected) {
            if (entry.text == text) {
                ++entry.count;
                return;
            }
        }
        collected.push_back({std::move(text), 1});
    } catch (...) {
        // Out of memory: this warning is lost, the command goes on.
    }
}

std::string formatted(const char *format, va_list args) {
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.pop_back();
    return text;
}

// What the library calls in place of the host's two functions. Outside a
// command call (nothing in Scilab makes one) they print as the host does.
void library_sciprint(const char *format, ...) {
    va_list args;
    va_start(args, format);
    try {
        std::string text = formatted(format, args);
        if (collecting) {
            collect(std::move(text));
        } else {
            sciprint("%s", text.c_str());
        }
    } catch (...) {
    }
    va_end(args);
}

void library_warning(const char *text) {
    if (text == nullptr) return;
    if (!collecting) {
        mexWarnMsgTxt(text);
        return;
    }
    try {
        collect(text);
    } catch (...) {
    }
}

// Gives the library its own bindings back when the adapter is unloaded.
struct Unbind {
    ~Unbind() { restore_references(); }
} unbind_at_unload;

}  // namespace

void route_library_warnings() noexcept {
    static bool routed = false;
    if (routed) return;
    routed = true;
    const void *inside_library = reinterpret_cast<const void *>(&emd_c_);
    rebind_reference(inside_library, "sciprint", reinterpret_cast<void *>(&library_sciprint));
    rebind_reference(inside_library, "mexWarnMsgTxt", reinterpret_cast<void *>(&library_warning));
}

void begin_warnings() noexcept {
    collected.clear();
    collecting = true;
}

void issue_warnings() noexcept {
    collecting = false;
    std::vector<Collected> issued;
    issued.swap(collected);
    for (const Collected &entry : issued) {
        try {
            std::string message = entry.text;
            if (entry.count > 1) message += " (" + std::to_string(entry.count) + " times)";
            Sciwarning("WARNING: %s\n", message.c_str());
        } catch (...) {
            // Under warning("stop") Scilab raises its error from inside
            // Sciwarning, which it has recorded already: the call ends in
            // that error, and the texts after this one are not shown.
            break;
        }
    }
}

}  // namespace emd_toolbox
