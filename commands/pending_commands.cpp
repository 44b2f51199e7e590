// Placeholders for interface functions whose decompositions are not built
// yet: they check the counts and create no result. The real definitions
// replace these (they are weak).
#include "commands/command_frame.h"
#include "emd_c.h"

#define EMD_PENDING_COMMAND(name, rhs_max)                               \
    extern "C" EMD_API __attribute__((weak)) int name(char *fname) noexcept { \
        static int bounds[2];                                             \
        emd::detail::check_counts(fname, bounds, 2, rhs_max);             \
        return 0;                                                         \
    }

EMD_PENDING_COMMAND(int_cemdc, 5)
EMD_PENDING_COMMAND(int_cemdc_fix, 5)
EMD_PENDING_COMMAND(int_cemdc2, 5)
EMD_PENDING_COMMAND(int_cemdc2_fix, 5)
