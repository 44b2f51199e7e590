// The library's warnings, as Scilab users expect them.
//
// By default the library shows each occurrence of a warning through the
// host's sciprint or mexWarnMsgTxt, as a Scilab 5 host wants; a long
// decomposition may show the same text dozens of times, and Scilab's
// warning("off") does not reach those calls. The adapter installs the
// library's warning handler instead: during a command call it keeps each
// distinct text with the number of times it arose, and at the end of the
// call each text goes once through Scilab's own warning output
// (Sciwarning), which honours warning("off") and warning("stop"). Only the
// calling thread reports (workers never talk to the host), so the
// collection needs no lock.
#include <string>
#include <utility>
#include <vector>

#include "bridge.h"
#include "emd_c.h"

// Scilab's warning output, exported by libscilab-cli; it has no public header.
extern "C" int Sciwarning(const char *format, ...);

namespace emd_toolbox {
namespace {

struct Collected {
    std::string text;
    unsigned long long count;
};

std::vector<Collected> collected;

void collect(void *, const char *text, unsigned long long times) noexcept {
    try {
        for (Collected &entry : collected) {
            if (entry.text == text) {
                entry.count += times;
                return;
            }
        }
        collected.push_back({text, times});
    } catch (...) {
        // Out of memory: this warning is lost, the command goes on.
    }
}

// Gives the library its default output back when the adapter is unloaded.
struct Uninstall {
    ~Uninstall() { emd_set_warning_handler(nullptr, nullptr); }
} uninstall_at_unload;

}  // namespace

void route_library_warnings() noexcept { emd_set_warning_handler(collect, nullptr); }

void begin_warnings() noexcept { collected.clear(); }

void issue_warnings() noexcept {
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
