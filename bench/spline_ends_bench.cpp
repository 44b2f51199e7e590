// How well the ensembles keep a slow mode to its ends, for each spline:
// a slow tone under intermittent bursts (the classic mode-mixing case), and
// the same tone beside a steady fast one, and the bursts over a tone of 8
// phases and periods (the figures averaged). For each method and spline the
// table gives, for the row closest to the tone (its slow mode), the
// correlation r with the tone and the end error: the RMS of mode - tone over
// the first and last 5 % of the samples over the mode's RMS.
//
//   spline_ends_bench [ensemble [spline [seeds]]]
//     ensemble: members (default 100; NOISE 0.2, 10 iterations); spline: one
//     kind alone (0-3; default all); seeds: the figures averaged over the
//     noise seeds 0 .. seeds - 1 (default 1, the default seed alone): one
//     seed's figures move by about +-0.01 in end error from seed to seed.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "emd.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kN = 2000;

struct Signal {
    const char *name;
    std::vector<double> x, tone;
};

Signal bursts() {
    Signal s{"tone under bursts", std::vector<double>(kN), std::vector<double>(kN)};
    for (int i = 0; i < kN; ++i) {
        s.tone[i] = std::sin(2 * kPi * i / 333.0);
        // Bursts of a fast tone over a third of each 400 samples.
        const bool on = (i % 400) >= 150 && (i % 400) < 280;
        s.x[i] = s.tone[i] + (on ? 0.4 * std::sin(2 * kPi * i / 11.0) : 0.0);
    }
    return s;
}

Signal steady() {
    Signal s{"tone beside a fast tone", std::vector<double>(kN), std::vector<double>(kN)};
    for (int i = 0; i < kN; ++i) {
        s.tone[i] = std::sin(2 * kPi * i / 250.0 + 0.7);
        s.x[i] = s.tone[i] + 0.5 * std::sin(2 * kPi * i / 17.0);
    }
    return s;
}

// The bursts signal with its slow tone at other phases and periods, the
// figures averaged: the ends meet the tone wherever its cycle is.
std::vector<Signal> bursts_at_phases() {
    std::vector<Signal> all;
    for (int k = 0; k < 8; ++k) {
        Signal s{"tone under bursts, 8 phases", std::vector<double>(kN), std::vector<double>(kN)};
        const double period = 300.0 + 15.0 * k, phase = 2 * kPi * k / 8.0;
        for (int i = 0; i < kN; ++i) {
            s.tone[i] = std::sin(2 * kPi * i / period + phase);
            const bool on = (i % 400) >= 150 && (i % 400) < 280;
            s.x[i] = s.tone[i] + (on ? 0.4 * std::sin(2 * kPi * i / 11.0) : 0.0);
        }
        all.push_back(s);
    }
    return all;
}

double correlation(const double *a, const double *b, int n) {
    double ma = 0, mb = 0;
    for (int i = 0; i < n; ++i) ma += a[i], mb += b[i];
    ma /= n, mb /= n;
    double ab = 0, aa = 0, bb = 0;
    for (int i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

struct Figures {
    int first = -1, last = -1;
    double r = 0.0, end_error = 0.0;
};

Figures figures(const Signal &s, int method, int spline, int ensemble, unsigned long long seed) {
    emd_ensemble_options o;
    emd_ensemble_options_init(&o, method);
    o.spline = spline;
    o.ensemble = ensemble;
    o.seed = seed;
    emd_result r{};
    if (emd_ensemble(nullptr, s.x.data(), kN, &o, &r) != EMD_OK) {
        std::printf("failed\n");
        std::exit(1);
    }
    // The slow mode: the rows that carry the tone (noise splits it over two
    // neighbouring rows in some members), summed; the residue left out.
    std::vector<double> mode(kN, 0.0);
    int first = -1, count = 0;
    for (int k = 0; k + 1 < r.rows; ++k) {
        const double *row = r.imfs + static_cast<size_t>(k) * kN;
        if (!(correlation(row, s.tone.data(), kN) > 0.3)) continue;
        if (first < 0) first = k;
        ++count;
        for (int i = 0; i < kN; ++i) mode[i] += row[i];
    }
    const double best_r = correlation(mode.data(), s.tone.data(), kN);
    const int edge = kN / 20;
    double ends = 0, all = 0;
    for (int i = 0; i < kN; ++i) {
        all += mode[i] * mode[i];
        if (i < edge || i >= kN - edge) ends += (mode[i] - s.tone[i]) * (mode[i] - s.tone[i]);
    }
    const double end_error = std::sqrt(ends / (2 * edge)) / std::sqrt(all / kN);
    emd_result_free(&r);
    return Figures{first, first + count - 1, best_r, end_error};
}

// The figures averaged over the signals and the seeds 0 .. seeds - 1.
void measure(const std::vector<Signal> &signals, int method, int spline, int ensemble, int seeds) {
    Figures mean;
    const double runs = static_cast<double>(signals.size()) * seeds;
    for (const Signal &s : signals)
        for (int seed = 0; seed < seeds; ++seed) {
            const Figures f = figures(s, method, spline, ensemble, static_cast<unsigned long long>(seed));
            if (mean.first < 0 || f.first < mean.first) mean.first = f.first;
            if (f.last > mean.last) mean.last = f.last;
            mean.r += f.r / runs;
            mean.end_error += f.end_error / runs;
        }
    static const char *const names[] = {"natural", "not-a-knot", "pchip", "akima"};
    std::printf("| %-27s | %-7s | %-10s | %d-%d | %.4f | %.3f |\n", signals[0].name,
                method == EMD_EEMD ? "EEMD" : "CEEMDAN", names[spline], mean.first, mean.last, mean.r, mean.end_error);
}

}  // namespace

int main(int argc, char **argv) {
    const int ensemble = argc > 1 ? std::atoi(argv[1]) : 100;
    std::printf("| signal | method | spline | rows | r | end error |\n|---|---|---|---|---|---|\n");
    const int only = argc > 2 ? std::atoi(argv[2]) : -1;   // one spline alone
    const int seeds = argc > 3 ? std::atoi(argv[3]) : 1;   // averaged over the seeds 0 .. seeds - 1
    const std::vector<std::vector<Signal>> signals = {{bursts()}, {steady()}, bursts_at_phases()};
    for (const std::vector<Signal> &s : signals)
        for (int method : {EMD_EEMD, EMD_CEEMDAN})
            for (int spline = EMD_SPLINE_NATURAL; spline <= EMD_SPLINE_AKIMA; ++spline)
                if (only < 0 || spline == only) measure(s, method, spline, ensemble, seeds);
    return 0;
}
