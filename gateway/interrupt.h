// Whether the host's user asked to interrupt the running command (Ctrl-C):
// a host adapter installs the check (emd_set_interrupt_check); without one
// a command always runs to its end, as it always has.
#ifndef EMD_GATEWAY_INTERRUPT_H
#define EMD_GATEWAY_INTERRUPT_H

namespace emd::detail {

bool host_interrupted() noexcept;

// "fname: interrupted.\n", the error of a command stopped by the user.
void report_interrupted(const char *fname) noexcept;

// Progress callbacks of the engine that stop at the host's interrupt.
int stop_at_host_interrupt(void *user, int imf, int iterations) noexcept;
int stop_ensemble_at_host_interrupt(void *user, long long done, long long total) noexcept;

}  // namespace emd::detail

#endif  // EMD_GATEWAY_INTERRUPT_H
