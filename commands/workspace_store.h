// The working arrays of the host commands, kept between calls: a call of the
// size, mean and ending of the last one takes its workspace back with its
// pages still mapped, instead of fresh pages the system must clear first
// (which cost a one-thread call about a sixth of its time at 10^7 samples).
// One workspace is kept, idle, with its pages lent to the system (it may take
// them back when short of memory); the library's unloading frees it.
#ifndef EMD_COMMANDS_WORKSPACE_STORE_H
#define EMD_COMMANDS_WORKSPACE_STORE_H

#include <memory>

#include "driver/workspace.h"

namespace emd::detail {

// The kept workspace when it was made for n, kind and ending, else a new
// empty one (null when even that cannot be had). The caller owns it: two
// calls at once never hold the same one.
std::unique_ptr<Workspace> take_workspace(int n, MeanKind kind, Ending ending) noexcept;

// Keeps w (prepared for ending) for the next call, in place of any kept
// before; frees it instead when another call has kept one meanwhile.
void keep_workspace(std::unique_ptr<Workspace> w, Ending ending) noexcept;

}  // namespace emd::detail

#endif  // EMD_COMMANDS_WORKSPACE_STORE_H
