// Arguments decoded from a fuzzer's bytes: counts, shapes and values that
// favour the cases numerical code gets wrong (NaN, infinities, denormals,
// huge and repeated values), every byte string decoding to something.
#ifndef EMD_TESTS_FUZZ_FUZZ_BYTES_H
#define EMD_TESTS_FUZZ_FUZZ_BYTES_H

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace emdfuzz {

class Bytes {
public:
    Bytes(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }

    // The next byte, 0 once the input is used up.
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    // A number in [0, count).
    unsigned below(unsigned count) { return count == 0 ? 0 : byte() % count; }

    double raw_double() {
        std::uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) bits = bits << 8 | byte();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

    // A value: mostly small whole numbers and the awkward ones.
    double value(double previous) {
        static const double special[] = {
            0.0, -0.0, 1.0, -1.0, 0.5, std::numeric_limits<double>::quiet_NaN(),
            HUGE_VAL, -HUGE_VAL, std::numeric_limits<double>::denorm_min(),
            -std::numeric_limits<double>::denorm_min(), 3 * std::numeric_limits<double>::denorm_min(), DBL_MIN,
            DBL_MAX, -DBL_MAX, DBL_EPSILON, -2147483649.0, 4294967296.0, 1e-300, 1e300, 6.7e-67, 1e-12, 1e15,
        };
        constexpr unsigned kSpecial = sizeof special / sizeof special[0];
        const unsigned pick = byte();
        if (pick < kSpecial) return special[pick];
        if (pick < 96) return previous;                       // runs of equal values
        if (pick < 160) return static_cast<double>(pick) - 128;  // small whole numbers
        if (pick < 200) return std::sin(0.37 * (pick - 160) + previous);
        return raw_double();
    }

    // n values, each from value() or, in a smooth stretch, a tone.
    std::vector<double> values(std::size_t n) {
        std::vector<double> v(n);
        double previous = 0.0;
        const unsigned style = below(4);
        for (std::size_t i = 0; i < n; ++i) {
            if (style == 0 || empty())
                v[i] = std::sin(0.9 * static_cast<double>(i)) + 0.4 * std::sin(0.21 * static_cast<double>(i)) +
                       (empty() ? 0.0 : 1e-3 * byte());
            else
                v[i] = value(previous);
            previous = v[i];
        }
        return v;
    }

    // Strictly increasing instants mostly: a scaled ramp, uneven steps, or
    // raw values (which the commands may reject).
    std::vector<double> instants(std::size_t n) {
        static const double scale[] = {1.0, 1e-300, 2e-308, 1e-200, 1e-100, 1e150, 1e300, 1.0000001, 0.001, 4e-320};
        const unsigned style = below(4);
        std::vector<double> t(n);
        if (style == 0) {
            const double s = scale[below(sizeof scale / sizeof scale[0])];
            const double offset = below(2) ? 0.0 : value(0.0);
            for (std::size_t i = 0; i < n; ++i) t[i] = offset + s * static_cast<double>(i);
        } else if (style == 1) {
            double at = value(0.0);
            for (std::size_t i = 0; i < n; ++i) {
                at += 0.25 + byte() / 64.0;
                t[i] = at;
            }
        } else {
            double previous = 0.0;
            for (std::size_t i = 0; i < n; ++i) previous = t[i] = value(previous);
        }
        return t;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace emdfuzz

#endif  // EMD_TESTS_FUZZ_FUZZ_BYTES_H
