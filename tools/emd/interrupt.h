// Stopping the tool at SIGINT or SIGTERM (and SIGHUP, SIGPIPE) without
// leaving files behind.
//
// Outside a cooperative stretch, the handler removes the registered
// temporary files, restores the signal's default action and raises it
// again, so the process ends as a killed process does (status 128 + signo).
// Inside one (a decomposition that polls interrupted() between iterations),
// the handler only raises the flag: the run unwinds, its destructors remove
// the files, and main calls end_if_interrupted(). A second signal always
// ends the process at once.
#ifndef EMD_TOOL_INTERRUPT_H
#define EMD_TOOL_INTERRUPT_H

namespace emd::tool {

// Installs the handler for those signals (once, from main).
void install_interrupt_handlers();

// Has a signal arrived? Async-signal-safe to read, cheap to poll.
bool interrupted();

// The signal that arrived, 0 for none.
int interrupt_signal();

// While an object of this type lives, a first signal only raises the flag.
class CooperativeStop {
public:
    CooperativeStop();
    ~CooperativeStop();
    CooperativeStop(const CooperativeStop &) = delete;
    CooperativeStop &operator=(const CooperativeStop &) = delete;
};

// A temporary file the handler removes if a signal ends the process; the
// slot is given back with forget_temporary. Returns -1 when the table is
// full or the name too long (the file is then only removed by its owner).
int remember_temporary(const char *path);
void forget_temporary(int slot);

// After the cleanup of an interrupted run: raise the signal again with its
// default action, so that the parent sees the usual status. Returns only
// when no signal arrived.
void end_if_interrupted();

}  // namespace emd::tool

#endif  // EMD_TOOL_INTERRUPT_H
