// emd_sift: the real signal's decomposition with the engine's sifting
// options given by name, reached through the gateway's table.
#ifndef EMD_COMMANDS_SIFT_COMMAND_H
#define EMD_COMMANDS_SIFT_COMMAND_H

namespace emd::detail {

// fname: the command name; always returns 0 (failures reach the user
// through the host).
int int_emd_sift(char *fname) noexcept;

}  // namespace emd::detail

#endif  // EMD_COMMANDS_SIFT_COMMAND_H
