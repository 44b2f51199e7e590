// The library's version, from the header it is built with (a test holds the
// header's numbers to the project's version in the build).
#include "emd.h"

#define EMD_TEXT_OF(x) #x
#define EMD_TEXT(x) EMD_TEXT_OF(x)

extern "C" EMD_ENGINE_API const char *emd_version(void) noexcept {
    return EMD_TEXT(EMD_VERSION_MAJOR) "." EMD_TEXT(EMD_VERSION_MINOR) "." EMD_TEXT(EMD_VERSION_PATCH);
}
