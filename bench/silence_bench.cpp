// Silence in the rows: three signals with exact silences (speech-like
// bursts with silent gaps, zero padding at both ends, a 1.5 s dropout),
// each decomposed by the six commands' engines (real, complex curves,
// complex projections; stopping test and fixed iterations). For each it
// prints the rows, the rows' energy over the signal's, and the largest RMS
// of an IMF inside the silence as a percentage of the signal's RMS over
// the sound. A decomposition that respects silence gives about 1.0 and 0 %.
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "emd.h"

namespace {

constexpr double kRate = 4000.0;  // samples per second

struct Signal {
    const char *name;
    std::vector<std::complex<double>> z;  // the real signal is the real part
    std::vector<bool> silent;
};

// A voiced sound: two partials under a smooth swell, as a phasor sum.
std::complex<double> voice(double s, double length, double f0) {
    const double swell = std::sin(M_PI * s / length);
    const double a = 0.3 + 0.7 * swell * swell;
    return a * (std::polar(1.0, 2 * M_PI * f0 * s) + 0.5 * std::polar(1.0, 2 * M_PI * 3.1 * f0 * s + 0.4));
}

Signal bursts() {
    // 0.3 s of sound, 0.25 s of silence, four times.
    Signal g{"bursts with silent gaps", {}, {}};
    const double f0[4] = {120.0, 170.0, 95.0, 140.0};
    for (int b = 0; b < 4; ++b) {
        for (int i = 0; i < static_cast<int>(0.3 * kRate); ++i) {
            g.z.push_back(voice(i / kRate, 0.3, f0[b]));
            g.silent.push_back(false);
        }
        for (int i = 0; i < static_cast<int>(0.25 * kRate); ++i) {
            g.z.push_back(0.0);
            g.silent.push_back(true);
        }
    }
    return g;
}

Signal padded() {
    // 0.4 s of zeros, 1 s of sound over a slow drift, 0.4 s of zeros.
    Signal g{"zero padding at both ends", {}, {}};
    const int pad = static_cast<int>(0.4 * kRate), sound = static_cast<int>(kRate);
    for (int i = 0; i < 2 * pad + sound; ++i) {
        const bool s = i >= pad && i < pad + sound;
        const double u = (i - pad) / kRate;
        g.z.push_back(s ? voice(u, 1.0, 110.0) + 0.4 * std::polar(1.0, 2 * M_PI * 3.0 * u) : 0.0);
        g.silent.push_back(!s);
    }
    return g;
}

Signal dropout() {
    // 4 s of sound with 1.5 s of digital silence in its middle.
    Signal g{"1.5 s dropout", {}, {}};
    const int n = static_cast<int>(4 * kRate), from = static_cast<int>(1.2 * kRate),
              to = static_cast<int>(2.7 * kRate);
    for (int i = 0; i < n; ++i) {
        const bool s = i < from || i >= to;
        g.z.push_back(s ? voice(i / kRate, 4.0, 130.0) : 0.0);
        g.silent.push_back(!s);
    }
    return g;
}

struct Kind {
    const char *command;
    int kind, ending;
};

void report(const Signal &g, const Kind &k) {
    const std::size_t n = g.z.size();
    const bool complex = k.kind != EMD_REAL;
    std::vector<double> x(complex ? 2 * n : n);
    for (std::size_t i = 0; i < n; ++i) {
        if (complex) {
            x[2 * i] = g.z[i].real();
            x[2 * i + 1] = g.z[i].imag();
        } else {
            x[i] = g.z[i].real();
        }
    }
    emd_workspace *ws = nullptr;
    emd_options o;
    emd_options_init(&o, k.ending);
    emd_result r{};
    if (emd_workspace_create(&ws, n, k.kind, 4, 0) != EMD_OK) return;
    const int status = complex ? emd_decompose_complex(ws, nullptr, x.data(), &o, &r)
                               : emd_decompose(ws, nullptr, x.data(), &o, &r);
    emd_workspace_free(ws);
    if (status != EMD_OK) {
        std::printf("  %-11s %s\n", k.command, emd_strerror(status));
        return;
    }
    const std::size_t per = complex ? 2 : 1;
    auto power = [&](const double *v, std::size_t i) {
        return complex ? v[2 * i] * v[2 * i] + v[2 * i + 1] * v[2 * i + 1] : v[i] * v[i];
    };
    double signal = 0.0, sound = 0.0, rows = 0.0;
    std::size_t sound_count = 0, silent_count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        signal += power(x.data(), i);
        if (!g.silent[i]) {
            sound += power(x.data(), i);
            ++sound_count;
        } else {
            ++silent_count;
        }
    }
    double leak = 0.0;
    for (int row = 0; row < r.rows; ++row) {
        const double *v = r.imfs + static_cast<std::size_t>(row) * n * per;
        double inside = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            rows += power(v, i);
            if (g.silent[i]) inside += power(v, i);
        }
        if (row + 1 < r.rows) leak = std::fmax(leak, std::sqrt(inside / silent_count));
    }
    std::printf("  %-11s rows %2d   energy %7.3fx   silence %8.2f %%\n", k.command, r.rows, rows / signal,
                100.0 * leak / std::sqrt(sound / sound_count));
    emd_result_free(&r);
}

}  // namespace

int main() {
    const Kind kinds[] = {{"emdc", EMD_REAL, EMD_STOPPING_TEST},
                          {"emdc_fix", EMD_REAL, EMD_FIXED_ITERATIONS},
                          {"cemdc", EMD_COMPLEX_CURVES, EMD_STOPPING_TEST},
                          {"cemdc_fix", EMD_COMPLEX_CURVES, EMD_FIXED_ITERATIONS},
                          {"cemdc2", EMD_COMPLEX_PROJECTIONS, EMD_STOPPING_TEST},
                          {"cemdc2_fix", EMD_COMPLEX_PROJECTIONS, EMD_FIXED_ITERATIONS}};
    for (const Signal &g : {bursts(), padded(), dropout()}) {
        std::printf("%s (%zu samples)\n", g.name, g.z.size());
        for (const Kind &k : kinds) report(g, k);
    }
    return 0;
}
