// The Scilab 6 face of the toolbox: one gateway function per command, the
// entry that addinter calls to register them, and Scilab's side of the
// count checks and of the publication of results.
//
// A gateway function only hands Scilab's context and counts to the
// library's own entry emd_c_ (through host_block.cpp): reading the
// arguments, reporting errors and creating the results all happen in the
// library, with Scilab's exported variable operations.
#include <cstddef>
#include <cwchar>
#include <stddef.h>

#include "api_scilab.h"
#include "c_gateway_prototype.h"
extern "C" {
#include "addfunction.h"
}

#include "bridge.h"

// The library's public header, in a namespace of its own so that its SciErr
// can be compared with Scilab's.
namespace library {
#include "emd_c.h"
}

// Variable operations return the error record by value, so the library and
// Scilab must agree on its layout exactly.
static_assert(sizeof(library::SciErr) == sizeof(::SciErr), "SciErr size differs from Scilab's");
static_assert(alignof(library::SciErr) == alignof(::SciErr), "SciErr alignment differs from Scilab's");
static_assert(offsetof(library::SciErr, iErr) == offsetof(::SciErr, iErr), "SciErr.iErr moved");
static_assert(offsetof(library::SciErr, iMsgCount) == offsetof(::SciErr, iMsgCount), "SciErr.iMsgCount moved");
static_assert(offsetof(library::SciErr, pstMsg) == offsetof(::SciErr, pstMsg), "SciErr.pstMsg moved");
static_assert(sizeof(library::SciErr::pstMsg) == sizeof(::SciErr::pstMsg), "SciErr.pstMsg size differs");

namespace emd_toolbox {

int check_inputs(void *context, int minimum, int maximum) noexcept {
    try {
        return checkInputArgument(context, minimum, maximum);
    } catch (...) {
        return 0;
    }
}

int check_outputs(void *context, int minimum, int maximum) noexcept {
    try {
        return checkOutputArgument(context, minimum, maximum);
    } catch (...) {
        return 0;
    }
}

int return_results(void *context, const int *positions, int count) noexcept {
    try {
        for (int k = 1; k <= count; ++k) {
            if (positions[k - 1] != 0) AssignOutputVariable(context, k) = positions[k - 1];
        }
        return returnArguments(context);
    } catch (...) {
        return 0;
    }
}

namespace {

int run(int index, void *context) noexcept {
    try {
        // Scilab 6 counts no result for a call made as a statement, where
        // Scilab 5 counted one (it lands in ans); the library expects the latter.
        if (nbOutputArgument(context) < 1) nbOutputArgument(context) = 1;
        begin_warnings();
        run_command(index, context, nbInputArgument(context), nbOutputArgument(context));
    } catch (...) {
    }
    issue_warnings();
    return 0;
}

}  // namespace
}  // namespace emd_toolbox

// The index of each command in the library's table.
static int sci_emdc(char *, void *context) noexcept { return emd_toolbox::run(1, context); }
static int sci_emdc_fix(char *, void *context) noexcept { return emd_toolbox::run(2, context); }
static int sci_cemdc(char *, void *context) noexcept { return emd_toolbox::run(3, context); }
static int sci_cemdc_fix(char *, void *context) noexcept { return emd_toolbox::run(4, context); }
static int sci_cemdc2(char *, void *context) noexcept { return emd_toolbox::run(5, context); }
static int sci_cemdc2_fix(char *, void *context) noexcept { return emd_toolbox::run(6, context); }
static int sci_eemdc(char *, void *context) noexcept { return emd_toolbox::run(7, context); }
static int sci_ceemdanc(char *, void *context) noexcept { return emd_toolbox::run(8, context); }
static int sci_hhtc(char *, void *context) noexcept { return emd_toolbox::run(9, context); }
static int sci_hhspectrumc(char *, void *context) noexcept { return emd_toolbox::run(10, context); }
static int sci_imf_significance(char *, void *context) noexcept { return emd_toolbox::run(11, context); }
static int sci_memdc(char *, void *context) noexcept { return emd_toolbox::run(12, context); }
static int sci_memdc_fix(char *, void *context) noexcept { return emd_toolbox::run(13, context); }
static int sci_emd_sift(char *, void *context) noexcept { return emd_toolbox::run(14, context); }

namespace {

struct Command {
    const wchar_t *name;
    OLDGW_FUNC function;
};

const Command kCommands[] = {
    {L"emdc", sci_emdc},
    {L"emdc_fix", sci_emdc_fix},
    {L"cemdc", sci_cemdc},
    {L"cemdc_fix", sci_cemdc_fix},
    {L"cemdc2", sci_cemdc2},
    {L"cemdc2_fix", sci_cemdc2_fix},
    {L"eemdc", sci_eemdc},
    {L"ceemdanc", sci_ceemdanc},
    {L"hhtc", sci_hhtc},
    {L"hhspectrumc", sci_hhspectrumc},
    {L"imf_significance", sci_imf_significance},
    {L"memdc", sci_memdc},
    {L"memdc_fix", sci_memdc_fix},
    {L"emd_sift", sci_emd_sift},
};

}  // namespace

// addinter(library, "emd_c_scilab", names) calls this once per name.
extern "C" __attribute__((visibility("default"))) int emd_c_scilab(wchar_t *name) noexcept {
    emd_toolbox::route_library_warnings();
    emd_toolbox::route_interrupts();
    try {
        for (const Command &command : kCommands) {
            if (std::wcscmp(name, command.name) == 0) addCStackFunction(command.name, command.function, L"emd_c_scilab");
        }
    } catch (...) {
    }
    return 1;
}
