// Small text helpers of the tool: numbers read whole, user text made safe to
// show in a message or a picture.
#ifndef EMD_TOOL_TEXT_H
#define EMD_TOOL_TEXT_H

#include <string>
#include <string_view>

namespace emd::tool {

// The whole of text as a double (leading and trailing blanks allowed); false
// when anything else is left over or text is empty. NaN and infinities are
// accepted here: callers decide whether they make sense.
bool parse_double(std::string_view text, double &value);

// User text for a message: control characters and bytes outside ASCII shown
// as \xNN, so that a file name or a field cannot disturb the terminal.
std::string printable(std::string_view text);

// Text for the picture: valid UTF-8 is kept, every other byte and every
// control character becomes '?'.
std::string valid_utf8(std::string_view text);

// A number in a short form for tables and axes (%.*g).
std::string short_number(double value, int digits = 6);

// The shortest form that reads back as the same double.
std::string exact_number(double value);

}  // namespace emd::tool

#endif  // EMD_TOOL_TEXT_H
