// Between the two halves of the Scilab adapter.
//
// host_block.cpp sees only the library's view of its host (gateway/host.h);
// sci_emd_c.cpp sees only Scilab's own headers. The two declare the same
// host operations with different spellings of SciErr, so they never meet in
// one translation unit: they talk through these few functions, none of which
// lets an exception out.
#ifndef EMD_TOOLBOX_BRIDGE_H
#define EMD_TOOLBOX_BRIDGE_H

namespace emd_toolbox {

// --- Provided by sci_emd_c.cpp, on Scilab's context (a GatewayStruct) ---

// Scilab's own count checks: 0 after Scilab reported the error (code 77).
int check_inputs(void *scilab_context, int minimum, int maximum) noexcept;
int check_outputs(void *scilab_context, int minimum, int maximum) noexcept;

// Result k (from 1) is the variable at positions[k - 1]; a position of 0
// leaves result k unset. Then Scilab takes the results: nonzero on success.
int return_results(void *scilab_context, const int *positions, int count) noexcept;

// --- Provided by host_block.cpp ---

// Runs command `index` (from 1, the gateway's order) through the library's
// entry emd_c_, with Scilab's context of the current call and its counts.
void run_command(int index, void *scilab_context, int rhs, int lhs) noexcept;

// --- Provided by warnings.cpp ---

// Once per load: the library's warnings come to the adapter instead of
// going straight to the console.
void route_library_warnings() noexcept;

// Around one command call: collect the library's warnings, then issue each
// distinct text once, with its count, through Scilab's warning output.
void begin_warnings() noexcept;
void issue_warnings() noexcept;

// --- Provided by interrupt.cpp ---

// Once per load: the library's long commands stop at Scilab's Ctrl-C.
void route_interrupts() noexcept;

}  // namespace emd_toolbox

#endif  // EMD_TOOLBOX_BRIDGE_H
