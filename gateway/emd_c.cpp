// The gateway: the one entry the host calls, and the table of the
// commands it dispatches to.
#include "commands/ensemble_commands.h"
#include "commands/hht_commands.h"
#include "commands/multivariate_commands.h"
#include "commands/sift_command.h"
#include "emd_c.h"
#include "gateway/host.h"

namespace {

// One row per command, in the host's order (its current-command index
// counts from 1): the host routine that runs the interface function, the
// function, and the command's name.
struct CommandRow {
    int (*host_routine)(char *fname, emd_host_gatefunc function);
    emd_host_gatefunc function;
    const char *name;
};

const CommandRow kCommands[] = {
    {sci_gateway_without_putlhsvar, int_emdc, "emdc"},
    {sci_gateway_without_putlhsvar, int_emdc_fix, "emdc_fix"},
    {sci_gateway_without_putlhsvar, int_cemdc, "cemdc"},
    {sci_gateway_without_putlhsvar, int_cemdc_fix, "cemdc_fix"},
    {sci_gateway_without_putlhsvar, int_cemdc2, "cemdc2"},
    {sci_gateway_without_putlhsvar, int_cemdc2_fix, "cemdc2_fix"},
    {sci_gateway_without_putlhsvar, emd::detail::int_eemdc, "eemdc"},
    {sci_gateway_without_putlhsvar, emd::detail::int_ceemdanc, "ceemdanc"},
    // Hilbert spectral analysis of a decomposition's rows.
    {sci_gateway_without_putlhsvar, int_hhtc, "hhtc"},
    {sci_gateway_without_putlhsvar, int_hhspectrumc, "hhspectrumc"},
    {sci_gateway_without_putlhsvar, int_imf_significance, "imf_significance"},
    // Multivariate EMD of the columns of a matrix.
    {sci_gateway_without_putlhsvar, emd::detail::int_memdc, "memdc"},
    {sci_gateway_without_putlhsvar, emd::detail::int_memdc_fix, "memdc_fix"},
    // A real signal's decomposition with sifting options by name.
    {sci_gateway_without_putlhsvar, emd::detail::int_emd_sift, "emd_sift"},
};
constexpr int kCommandCount = static_cast<int>(sizeof kCommands / sizeof kCommands[0]);

}  // namespace

extern "C" EMD_API int emd_c_(void) noexcept {
    if (com_.rhs < 0) com_.rhs = 0;
    const int k = com_.command;
    if (k < 1 || k > kCommandCount) return 0;
    const CommandRow &row = kCommands[k - 1];
    if (row.host_routine == nullptr || row.function == nullptr) return 0;

    // The context record outlives every command: made on the first call,
    // then only its name changes.
    if (pvApiCtx == nullptr) {
        pvApiCtx = MyHeapAlloc(sizeof(emd_host_context), "emd_c.cpp", __LINE__);
        if (pvApiCtx == nullptr) {
            Scierror(999, "%s: not enough memory for the host context.\n", row.name);
            return 0;
        }
    }
    // The host hands the name to routines that take a mutable string; none writes to it.
    char *name = const_cast<char *>(row.name);
    static_cast<emd_host_context *>(pvApiCtx)->pstName = name;
    row.host_routine(name, row.function);
    return 0;
}
