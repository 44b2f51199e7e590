#include "interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace emd::tool {

namespace {

// SIGINT and SIGTERM; and SIGHUP (the terminal went away) and SIGPIPE (the
// reader of a FIFO or a pipe went away), which would otherwise end the tool
// with its temporary files left behind.
constexpr int kStopSignals[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM};

volatile std::sig_atomic_t caught = 0;       // the signal number, 0 for none
volatile std::sig_atomic_t cooperative = 0;  // depth of CooperativeStop objects

// Fixed storage, so the handler reads names without touching the heap.
constexpr int kSlots = 4;
constexpr std::size_t kLongestPath = 4096;
char paths[kSlots][kLongestPath];
volatile std::sig_atomic_t used[kSlots];

void remove_temporaries() {
    for (int k = 0; k < kSlots; ++k)
        if (used[k]) unlink(paths[k]);
}

[[noreturn]] void die_by(int signo) {
    remove_temporaries();
    std::signal(signo, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signo);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signo);
    _exit(128 + signo);  // defensive: the default action of these signals ends the process
}

extern "C" void on_signal(int signo) {
    if (cooperative > 0 && caught == 0) {
        caught = signo;
        return;
    }
    caught = signo;
    die_by(signo);
}

}  // namespace

void install_interrupt_handlers() {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (const int signo : kStopSignals) sigaddset(&action.sa_mask, signo);
    for (const int signo : kStopSignals) sigaction(signo, &action, nullptr);
}

bool interrupted() { return caught != 0; }

int interrupt_signal() { return caught; }

CooperativeStop::CooperativeStop() { cooperative = cooperative + 1; }

CooperativeStop::~CooperativeStop() { cooperative = cooperative - 1; }

int remember_temporary(const char *path) {
    const std::size_t length = std::strlen(path);
    if (length >= kLongestPath) return -1;
    for (int k = 0; k < kSlots; ++k) {
        if (used[k]) continue;
        std::memcpy(paths[k], path, length + 1);
        used[k] = 1;
        return k;
    }
    return -1;
}

void forget_temporary(int slot) {
    if (slot >= 0 && slot < kSlots) used[slot] = 0;
}

void end_if_interrupted() {
    if (caught != 0) die_by(caught);
}

}  // namespace emd::tool
