// An argument reader whose messages carry the command's name: "hhtc: ...".
#ifndef EMD_COMMANDS_NAMED_READER_H
#define EMD_COMMANDS_NAMED_READER_H

#include <cstdio>

#include "commands/arguments.h"

namespace emd::detail {

// Scierror takes the text as an argument, never as a format.
class NamedReader {
public:
    NamedReader(void *context, const char *fname, SciErr *err) noexcept : reader(context, err), fname_(fname) {}

    // The message with the command's name before it; valid until the next call.
    const char *named(const char *message) noexcept {
        std::snprintf(text_, sizeof text_, "%s: %s", fname_, message);
        return text_;
    }
    Fetch reject(const char *message) noexcept { return reader.reject(named(message)); }

    ArgumentReader reader;

private:
    const char *fname_;
    char text_[512];
};

}  // namespace emd::detail

#endif  // EMD_COMMANDS_NAMED_READER_H
