// emdc_reference COMMAND LHS INPUT OUTPUT
//
// Runs one of the library's commands through the simulated host, on the
// arguments a toolbox test wrote to INPUT, and writes what the host
// received to OUTPUT, so that the test can compare Scilab's results with
// the simulated host's bit for bit.
//
// Both files are little-endian doubles (Scilab's mput(v, "dl")):
//   INPUT:  count, then per argument: rows, cols, complex (0 or 1), the real
//           parts in column order, then the imaginary parts when complex;
//   OUTPUT: the number of errors reported, the number of results, then per
//           result: rows, cols, complex, real parts, imaginary parts.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "emd_c.h"
#include "emd_host.h"

namespace {

// A little-endian double stream over a whole file.
class Reader {
public:
    explicit Reader(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    bool next(double &value) {
        if (bytes_.size() - at_ < 8) return false;
        std::uint64_t bits = 0;
        for (int k = 7; k >= 0; --k) bits = (bits << 8) | bytes_[at_ + static_cast<std::size_t>(k)];
        at_ += 8;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    std::size_t left() const { return (bytes_.size() - at_) / 8; }

    // A count stored as a double: a whole number from 0 to `most`.
    bool count(std::size_t most, std::size_t &value) {
        double v = 0;
        if (!next(v) || !(v >= 0) || v > static_cast<double>(most) || v != std::floor(v)) return false;
        value = static_cast<std::size_t>(v);
        return true;
    }

private:
    std::vector<unsigned char> bytes_;
    std::size_t at_ = 0;
};

void put(std::FILE *out, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[8];
    for (unsigned char &byte : bytes) {
        byte = static_cast<unsigned char>(bits & 0xff);
        bits >>= 8;
    }
    std::fwrite(bytes, 1, sizeof bytes, out);
}

bool read_file(const char *path, std::vector<unsigned char> &bytes) {
    std::FILE *in = std::fopen(path, "rb");
    if (in == nullptr) return false;
    unsigned char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    const bool ok = std::ferror(in) == 0;
    std::fclose(in);
    return ok;
}

// Pushes every argument of the file onto the simulated host's stack.
bool push_arguments(Reader &reader) {
    std::size_t count = 0;
    if (!reader.count(64, count)) return false;
    for (std::size_t a = 0; a < count; ++a) {
        std::size_t rows = 0, cols = 0, complex = 0;
        if (!reader.count(INT32_MAX, rows) || !reader.count(INT32_MAX, cols) || !reader.count(1, complex)) return false;
        if (cols != 0 && rows > reader.left() / cols) return false;
        const std::size_t n = rows * cols;
        if (n * (complex + 1) > reader.left()) return false;
        std::vector<double> re(n), im(complex ? n : 0);
        for (double &v : re) reader.next(v);
        for (double &v : im) reader.next(v);
        const int r = static_cast<int>(rows), c = static_cast<int>(cols);
        const int position = complex ? emdh_push_complex(r, c, re.data(), im.data()) : emdh_push_double(r, c, re.data());
        if (position == 0) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: emdc_reference COMMAND LHS INPUT OUTPUT\n");
        return 2;
    }
    const int lhs = std::atoi(argv[2]);
    std::vector<unsigned char> bytes;
    if (!read_file(argv[3], bytes)) {
        std::fprintf(stderr, "emdc_reference: cannot read %s\n", argv[3]);
        return 1;
    }
    emdh_set_gateway(emd_c_);
    emdh_reset();
    Reader reader(std::move(bytes));
    if (!push_arguments(reader)) {
        std::fprintf(stderr, "emdc_reference: %s is not an argument list\n", argv[3]);
        return 1;
    }
    if (emdh_run(argv[1], lhs) != 0) {
        std::fprintf(stderr, "emdc_reference: no command %s\n", argv[1]);
        return 1;
    }

    std::FILE *out = std::fopen(argv[4], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "emdc_reference: cannot write %s\n", argv[4]);
        return 1;
    }
    put(out, emdh_error_count());
    put(out, emdh_output_count());
    for (int k = 1; k <= emdh_output_count(); ++k) {
        int rows = 0, cols = 0;
        const double *re = nullptr, *im = nullptr;
        emdh_output(k, &rows, &cols, &re, &im);
        put(out, rows);
        put(out, cols);
        put(out, im != nullptr ? 1 : 0);
        const std::size_t n = rows > 0 && cols > 0 ? static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols) : 0;
        for (std::size_t i = 0; i < n; ++i) put(out, re[i]);
        for (std::size_t i = 0; im != nullptr && i < n; ++i) put(out, im[i]);
    }
    const bool ok = std::fclose(out) == 0;
    emdh_reset();
    return ok ? 0 : 1;
}
