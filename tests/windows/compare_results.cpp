// emd_compare_results REFERENCE OTHER: compare two result files written by
// emd_dll_cases. Every line must be the same, bit for bit, except in the
// cases of the spectral commands (hhtc, hhspectrumc), whose transforms and
// phases take the platform's own mathematics library in, and the probe of
// directions past 25 phases, where glibc misrounds a few cosines: there the
// numbers of a "~key = bits ..." line may differ by at most 1e-12 relative to the
// largest magnitude on that line (a line holds one result), so that a value
// that is rounding noise around zero is measured against the size of the
// quantity it belongs to. Numbers that are not bit-identical are listed as
// notes where tolerated; any other difference fails. Exit status 0 when the
// files agree.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const double kRelativeTolerance = 1e-12;
// The numbers within the tolerance are counted; a few are shown as examples.
const int kNotesShown = 3;

bool read_lines(const char *path, std::vector<std::string> &lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return true;
}

// "~key = b1 b2 ...": the key and the numbers, or false for any other line.
bool parse_numbers(const std::string &line, std::string &key, std::vector<double> &values) {
    if (line.empty() || line[0] != '~') return false;
    const std::size_t eq = line.find(" =");
    if (eq == std::string::npos) return false;
    key = line.substr(1, eq - 1);
    std::istringstream in(line.substr(eq + 2));
    std::string token;
    values.clear();
    while (in >> token) {
        if (token.size() != 16) return false;
        std::uint64_t bits = 0;
        for (char c : token) {
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) return false;
            bits = bits << 4 | static_cast<std::uint64_t>(d);
        }
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
    }
    return true;
}

bool same_bits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0 || (std::isnan(x) && std::isnan(y)); }

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: emd_compare_results REFERENCE OTHER\n");
        return 2;
    }
    std::vector<std::string> a, b;
    if (!read_lines(argv[1], a) || !read_lines(argv[2], b)) {
        std::fprintf(stderr, "cannot read %s or %s\n", argv[1], argv[2]);
        return 2;
    }

    int failures = 0, notes = 0;
    long compared = 0;
    double worst = 0;
    std::string where = "(start)";
    const std::size_t lines = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < lines; ++i) {
        if (a[i].rfind("case ", 0) == 0) where = a[i].substr(5);
        const bool spectral = where.rfind("\"hhtc", 0) == 0 || where.rfind("\"hhspectrumc", 0) == 0;
        std::string ka, kb;
        std::vector<double> va, vb;
        const bool na = parse_numbers(a[i], ka, va), nb = parse_numbers(b[i], kb, vb);
        if (!na || !nb || ka != kb || va.size() != vb.size()) {
            if (a[i] != b[i]) {
                std::printf("%s, line %zu differs:\n  < %s\n  > %s\n", where.c_str(), i + 1, a[i].c_str(),
                            b[i].c_str());
                ++failures;
            }
            continue;
        }
        double scale = 0;
        for (std::size_t k = 0; k < va.size(); ++k) {
            if (std::isfinite(va[k])) scale = std::fmax(scale, std::fabs(va[k]));
            if (std::isfinite(vb[k])) scale = std::fmax(scale, std::fabs(vb[k]));
        }
        for (std::size_t k = 0; k < va.size(); ++k) {
            ++compared;
            const double x = va[k], y = vb[k];
            if (same_bits(x, y)) continue;
            const double rel = std::fabs(x - y) / scale;
            const bool within = (spectral || ka == "directions past 25") && rel <= kRelativeTolerance;
            if (!within || notes < kNotesShown) {
                std::printf("%s %s, %s[%zu]: %.17g against %.17g (%.3g of the line's largest magnitude %.3g)\n",
                            within ? "  within tolerance:" : "DIFFERS:", where.c_str(), ka.c_str(), k, x, y, rel,
                            scale);
            }
            if (within) {
                ++notes;
                worst = std::fmax(worst, rel);
            } else {
                ++failures;
            }
        }
    }
    if (a.size() != b.size()) {
        std::printf("%s has %zu lines, %s has %zu\n", argv[1], a.size(), argv[2], b.size());
        ++failures;
    }
    if (notes > kNotesShown) std::printf("  within tolerance: %d more numbers\n", notes - kNotesShown);
    if (failures == 0)
        std::printf("agree: %zu lines, %ld numbers, %ld of them the same bits and %d within the tolerance "
                    "(largest %.3g)\n",
                    lines, compared, compared - notes, notes, worst);
    else
        std::printf("DIFFER: %zu lines, %ld numbers, %d differences beyond the tolerance\n", lines, compared,
                    failures);
    return failures == 0 ? 0 : 1;
}
