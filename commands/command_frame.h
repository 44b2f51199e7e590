// The frame every interface function follows: count checks, the reader, the
// decomposition, the results published, everything released.
#ifndef EMD_COMMANDS_COMMAND_FRAME_H
#define EMD_COMMANDS_COMMAND_FRAME_H

#include "core/alloc.h"
#include "gateway/host.h"

namespace emd::detail {

// Sets the interface function's own static pair to each bound before each
// host check (the host takes them by address). False when the host rejected
// the counts; it has then reported the error itself.
bool check_counts(char *fname, int (&bounds)[2], int rhs_min, int rhs_max, int lhs_max = 2) noexcept;

// Result k (k <= lhs, at most `most`) is host position rhs + k; then the
// host takes them.
void publish_results(int rhs, int lhs, int most = 2) noexcept;

// Defensive: a working buffer could not be had. The command says so and
// creates no result.
void report_out_of_memory(const char *fname) noexcept;

// What an engine call answered, for the host: EMD_OK is true; running out
// of memory, an interrupt and (defensive: the readers checked what the
// engine checks) any other status are reported, and false.
bool engine_succeeded(const char *fname, int status) noexcept;

// The records of a decomposition hold n + 4 slots, a count that must fit
// an int: false, after saying so, when it does not.
bool fits_record_size(const char *fname, int n) noexcept;

// run_command(fname, bounds, rhs_max, read, decompose):
//   read(context, rhs, &err) returns the input record (emd_input or
//   c_emd_input); decompose(input, rhs, lhs) allocates its working storage,
//   runs, writes the results and releases its storage, returning false when
//   it created no result (it has reported why). The frame publishes the
//   results and releases the reader's copies whatever the host answered.
template <class Reader, class Decompose>
int run_command(char *fname, int (&bounds)[2], int rhs_max, Reader read, Decompose decompose) noexcept {
    if (!check_counts(fname, bounds, 2, rhs_max)) return 0;
    const int rhs = com_.rhs;
    SciErr err{};
    auto input = read(pvApiCtx, rhs, &err);
    if (err.iErr != 0) {
        printError(&err, 0);
        return 0;
    }
    const int lhs = com_.lhs;
    if (decompose(input, rhs, lhs)) publish_results(rhs, lhs);
    release(input.t);
    release(input.x);
    return 0;
}

}  // namespace emd::detail

#endif  // EMD_COMMANDS_COMMAND_FRAME_H
