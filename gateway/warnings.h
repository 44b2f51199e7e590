// The library's warnings on their way to the host: through an adapter's
// handler when one is installed, else as the host has always shown them.
#ifndef EMD_GATEWAY_WARNINGS_H
#define EMD_GATEWAY_WARNINGS_H

namespace emd::detail {

// How the host shows a warning when no handler is installed.
enum class WarningChannel { console, warning };  // sciprint, mexWarnMsgTxt

// Shows text (ending in a newline) `times` times, or hands it once with the
// count to the installed handler. Nothing for times == 0.
void show_warning(WarningChannel channel, const char *text, unsigned long long times) noexcept;

}  // namespace emd::detail

#endif  // EMD_GATEWAY_WARNINGS_H
