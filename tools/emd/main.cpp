// emd: decompose a signal from the command line.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <cairo.h>
#ifdef EMD_TOOL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include "cli.h"
#include "interrupt.h"

int main(int argc, char **argv) {
    emd::tool::install_interrupt_handlers();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = emd::tool::run(args, stdout, stderr, isatty(STDERR_FILENO) != 0);
    // Hand back what cairo and fontconfig keep for the life of the process,
    // so that a leak checker sees only leaks of our own.
    cairo_debug_reset_static_data();
#ifdef EMD_TOOL_HAVE_FONTCONFIG
    FcFini();
#endif
    emd::tool::end_if_interrupted();
    return status;
}
