/*
 * Builds a fixed test signal by adding three known components at each sample time.
 */
#include "example.h"

#include <cmath>

namespace emd::tool {

Signal example_signal() {
    constexpr size_t n = 3000;
    constexpr double rate = 1000;
    Signal s;
    s.source = "the built-in example";
    s.time_label = "t (s)";
    s.t_given = true;
    s.t.resize(n);
    s.re.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Instantaneous frequency 20 + 10 t Hz.
        const double chirp = std::sin(2 * M_PI * (20 * t + 5 * t * t));
        const double tone = 0.7 * std::sin(2 * M_PI * 4 * t);
        // Rises from 0.6 - 1.2 = -0.6 at t = 0 to about 2.69 - 1.2 = 1.49 near t = 3.
        const double trend = 0.6 * std::exp(0.5 * t) - 1.2;
        s.t[i] = t;
        s.re[i] = chirp + tone + trend;
    }
    return s;
}

}  // namespace emd::tool
