// The shell tool's readers on in-memory files: tables of every separator
// and sound files of every format libsndfile reads. A reader either gives a
// signal that keeps its promises or throws InputError.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "input.h"

namespace {

void check(const emd::tool::Signal &s) {
    const bool ok = s.size() > 0 && s.t.size() == s.size() && (s.is_complex ? s.im.size() == s.size() : s.im.empty());
    bool ordered = ok;
    for (std::size_t i = 0; ordered && i < s.size(); ++i) {
        ordered = std::isfinite(s.t[i]) && std::isfinite(s.re[i]) && (!s.is_complex || std::isfinite(s.im[i])) &&
                  (i == 0 || s.t[i] > s.t[i - 1]);
    }
    if (!ordered) {
        std::fprintf(stderr, "a signal of %zu samples that breaks its promises\n", s.size());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The first byte picks the reader; the rest is the file.
    if (size == 0) return 0;
    const std::string file(reinterpret_cast<const char *>(data) + 1, size - 1);
    try {
        switch (data[0] % 3) {
        case 0:
            check(emd::tool::parse_table(file, "in.csv"));
            break;
        case 1:
            check(emd::tool::parse_sound(file, "in.wav"));
            break;
        default:
            check(emd::tool::looks_like_sound(file) ? emd::tool::parse_sound(file, "in")
                                                    : emd::tool::parse_table(file, "in"));
            break;
        }
    } catch (const emd::tool::InputError &) {
    }
    return 0;
}
