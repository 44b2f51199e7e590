/*
 * Converts between text and numbers and makes arbitrary bytes fit to show. parse_double() reads
 * one whole field, while short_number() and exact_number() write a value, the second by trying the
 * first at growing precision until the text reads back the same. printable() and valid_utf8() both
 * replace what cannot be shown, one leaving pure ASCII, the other keeping well-formed UTF-8. The
 * functions share no state.
 */
#include "text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace emd::tool {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

// Leaves value untouched when it returns false. Besides decimals, strtod takes "inf", "nan" and
// hexadecimal, so a caller that needs a finite number must test for it.
bool parse_double(std::string_view text, double &value) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    if (text.empty()) return false;
    // strtod needs a terminated string; a field is never long enough for the
    // copy to matter.
    const std::string copy(text);
    if (copy.find('\0') != std::string::npos) return false;
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(copy.c_str(), &end);
    // The whole field must be used up: "1.5x" stops at the x and fails, and so does "abc", where
    // nothing is read.
    if (end != copy.c_str() + copy.size()) return false;
    // Overflow gives an infinity, which the caller judges like any other;
    // underflow to a tiny number or zero is a fine value.
    value = v;
    return true;
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, since a plain char may be negative: 0xe9 would then print as ffffffe9 and not
        // e9.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", byte);
            out += buf;
        }
    }
    return out;
}

std::string valid_utf8(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t len = 0;
        unsigned min = 0;
        if (b < 0x80) {
            out += (b < 0x20 || b == 0x7f) ? '?' : static_cast<char>(b);
            ++i;
            continue;
        } else if ((b & 0xe0) == 0xc0) {
            len = 2;
            min = 0x80;
        } else if ((b & 0xf0) == 0xe0) {
            len = 3;
            min = 0x800;
        } else if ((b & 0xf8) == 0xf0) {
            len = 4;
            min = 0x10000;
        }
        bool ok = len != 0 && i + len <= text.size();
        unsigned code = 0;
        if (ok) {
            // Keeps the lead byte's payload bits, to which each further byte adds six: e2 82 ac
            // gives 2, then 130, then 8364, which is U+20AC.
            code = b & (0x7fu >> len);
            for (size_t k = 1; k < len; ++k) {
                const auto c = static_cast<unsigned char>(text[i + k]);
                if ((c & 0xc0) != 0x80) {
                    ok = false;
                    break;
                }
                code = (code << 6) | (c & 0x3f);
            }
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (ok && (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))) ok = false;
        if (ok) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            out += '?';
            ++i;
        }
    }
    return out;
}

std::string short_number(double value, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    return buf;
}

std::string exact_number(double value) {
    for (int digits = 1; digits < 17; ++digits) {
        const std::string text = short_number(value, digits);
        if (std::strtod(text.c_str(), nullptr) == value) return text;
    }
    return short_number(value, 17);
}

}  // namespace emd::tool
