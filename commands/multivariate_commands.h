// memdc and memdc_fix: multivariate EMD of the columns of X, reached
// through the gateway's table.
#ifndef EMD_COMMANDS_MULTIVARIATE_COMMANDS_H
#define EMD_COMMANDS_MULTIVARIATE_COMMANDS_H

namespace emd::detail {

// fname: the command name; always return 0 (failures reach the user
// through the host).
int int_memdc(char *fname) noexcept;
int int_memdc_fix(char *fname) noexcept;

}  // namespace emd::detail

#endif  // EMD_COMMANDS_MULTIVARIATE_COMMANDS_H
