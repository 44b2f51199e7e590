// emd_compare_results REFERENCE OTHER: compare two result files written by
// emd_dll_cases. Every line must be the same, except that the numbers of a
// "~key = bits ..." line may differ by at most 1e-12 relative. Prints each
// difference and a summary; exit status 0 when the files agree.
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
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) return false;
            bits = bits << 4 | static_cast<std::uint64_t>(d);
        }
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
    }
    return true;
}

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

    int failures = 0;
    long compared = 0, not_identical = 0;
    double worst = 0;
    std::string where = "(start)";
    const std::size_t lines = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < lines; ++i) {
        if (a[i].rfind("case ", 0) == 0) where = a[i].substr(5);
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
        for (std::size_t k = 0; k < va.size(); ++k) {
            ++compared;
            const double x = va[k], y = vb[k];
            if (std::memcmp(&x, &y, sizeof x) == 0 || (std::isnan(x) && std::isnan(y))) continue;
            ++not_identical;
            const double scale = std::fmax(std::fabs(x), std::fabs(y));
            const double rel = std::fabs(x - y) / scale;
            if (!(rel <= kRelativeTolerance)) {
                std::printf("%s, %s[%zu]: %.17g against %.17g (relative %.3g)\n", where.c_str(), ka.c_str(), k, x, y,
                            rel);
                ++failures;
            } else if (rel > worst) {
                worst = rel;
            }
        }
    }
    if (a.size() != b.size()) {
        std::printf("%s has %zu lines, %s has %zu\n", argv[1], a.size(), argv[2], b.size());
        ++failures;
    }
    std::printf("%zu lines, %ld numbers compared: %ld not bit-identical (largest relative difference within "
                "tolerance %.3g), %d differences\n",
                lines, compared, not_identical, worst, failures);
    return failures == 0 ? 0 : 1;
}
