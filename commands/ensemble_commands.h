// The two noise-assisted commands, eemdc and ceemdanc, reached through the
// gateway's table (they are not exported under their own names).
#ifndef EMD_COMMANDS_ENSEMBLE_COMMANDS_H
#define EMD_COMMANDS_ENSEMBLE_COMMANDS_H

namespace emd::detail {

// fname: the command name; always return 0 (failures reach the user
// through the host).
int int_eemdc(char *fname) noexcept;
int int_ceemdanc(char *fname) noexcept;

}  // namespace emd::detail

#endif  // EMD_COMMANDS_ENSEMBLE_COMMANDS_H
