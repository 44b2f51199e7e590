// What the library expects of a Scilab 5 host and Scilab 6 no longer has:
// the command block com_, the result-position table intersci_, the count
// checks, putlhsvar_, MyHeapAlloc and a global pvApiCtx. Everything else
// the library needs (variable access, Scierror, sciprint, printError,
// mexWarnMsgTxt, sci_gateway_without_putlhsvar) Scilab 6 still exports
// under its old name, and the library binds to those directly.
//
// The library's host operations are declared in gateway/host.h without
// noexcept, so these definitions cannot carry it; each only calls the
// adapter's noexcept bridge.
#include <cstdlib>

#include "emd_c.h"
#include "gateway/host.h"
#include "bridge.h"

void *pvApiCtx = nullptr;
emd_host_command_block com_ = {0, 0, 0};
emd_host_result_table intersci_ = {{0}};

namespace {

// Scilab 6 hands each gateway function a GatewayStruct whose first field is
// the argument list. The library's entry stores the command name in the
// first field of whatever pvApiCtx points to, so during that store pvApiCtx
// points here instead, at a record of the layout the library expects.
emd_host_context name_record = {nullptr};

// Scilab's context of the call in progress; null between calls.
void *scilab_context = nullptr;

}  // namespace

extern "C" int checkrhs_(char *, int *minimum, int *maximum, unsigned long) {
    if (scilab_context == nullptr) return 0;
    // The frame checks the counts before it touches any argument: from here
    // to the end of the call the library works on Scilab's own context.
    pvApiCtx = scilab_context;
    return emd_toolbox::check_inputs(scilab_context, *minimum, *maximum);
}

extern "C" int checklhs_(char *, int *minimum, int *maximum, unsigned long) {
    if (scilab_context == nullptr) return 0;
    return emd_toolbox::check_outputs(scilab_context, *minimum, *maximum);
}

extern "C" int putlhsvar_(void) {
    if (scilab_context == nullptr) return 0;
    int count = com_.lhs;
    if (count < 0) count = 0;
    if (count > EMD_HOST_MAX_RESULTS) count = EMD_HOST_MAX_RESULTS;
    return emd_toolbox::return_results(scilab_context, intersci_.lhsvar, count);
}

// Serves only the library's context record, which the adapter already
// provides; kept for a library that finds pvApiCtx null.
extern "C" void *MyHeapAlloc(size_t size, const char *, int) { return std::malloc(size); }

namespace emd_toolbox {

void run_command(int index, void *context, int rhs, int lhs) noexcept {
    scilab_context = context;
    com_.command = index;
    com_.rhs = rhs;
    com_.lhs = lhs;
    for (int &position : intersci_.lhsvar) position = 0;
    pvApiCtx = &name_record;
    emd_c_();
    // Never leave Scilab's context where the next call's name store would land.
    pvApiCtx = &name_record;
    scilab_context = nullptr;
}

}  // namespace emd_toolbox
