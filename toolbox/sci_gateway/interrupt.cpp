// Ctrl-C in Scilab: the library asks after every sifting iteration whether
// the user interrupted, and the command then ends with its "interrupted"
// error, releasing everything. Scilab records the interrupt in its
// execution-break flag, which it then handles itself after the call.
#include "bridge.h"
#include "emd_c.h"

// Exported by Scilab's libsciast (configvariable_interface.h).
extern "C" int isExecutionBreak();

namespace emd_toolbox {
namespace {

int scilab_interrupted(void *) { return isExecutionBreak() != 0 ? 1 : 0; }

// Gives the library its default (no check) back when the adapter is unloaded.
struct Uninstall {
    ~Uninstall() { emd_set_interrupt_check(nullptr, nullptr); }
} uninstall_at_unload;

}  // namespace

void route_interrupts() noexcept { emd_set_interrupt_check(scilab_interrupted, nullptr); }

}  // namespace emd_toolbox
