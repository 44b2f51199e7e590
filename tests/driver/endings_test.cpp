// Every command ends on inputs that once never ended or grew rows without
// bound: a residue of denormals that cycles, NaN runs, huge constant parts,
// long runs of equal samples. Each run ends with at most emd_rows_bound rows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "emd.h"
#include "emd_c.h"
#include "emd_host.hpp"
#include "host_args.h"

namespace {

using Vec = std::vector<double>;
using namespace emdtest;

constexpr double kDenormal = std::numeric_limits<double>::denorm_min();

struct Case {
    std::string name;
    const char *command;
    std::vector<Arg> args;
    int n;
    int nb_imfs;
};

// Tones over a silent tail (the last fifth), real and complex (the
// imaginary part the cosines).
void silent_tail(Vec &x, Vec &im) {
    x.clear();
    im.clear();
    for (int t = 0; t < 10000; ++t) {
        const bool on = t < 8000;
        x.push_back(on ? std::sin(2 * M_PI * t / 50) + 0.5 * std::sin(2 * M_PI * t / 730) : 0.0);
        im.push_back(on ? std::cos(2 * M_PI * t / 50) + 0.5 * std::cos(2 * M_PI * t / 730) : 0.0);
    }
}

std::vector<Case> silent_tail_cases() {
    Vec x, im;
    silent_tail(x, im);
    return {
        {"silent tail", "emdc", {E(), R(x)}, 10000, 0},
        {"silent tail, 10 iterations", "emdc_fix", {E(), R(x)}, 10000, 0},
        {"silent tail, complex curves", "cemdc", {E(), C(x, im)}, 10000, 0},
        {"silent tail, complex curves, 10 iterations", "cemdc_fix", {E(), C(x, im)}, 10000, 0},
        {"silent tail, complex", "cemdc2", {E(), C(x, im)}, 10000, 0},
        {"silent tail, complex, 10 iterations", "cemdc2_fix", {E(), C(x, im)}, 10000, 0},
        {"silent tail, complex, 10 iterations, 6 IMFs", "cemdc2_fix", {E(), C(x, im), S(10), S(6)}, 10000, 6},
    };
}

std::vector<Case> cases() {
    std::vector<Case> c;
    {
        // Zeros, a few denormals and two NaNs: each IMF was a pattern of
        // one-ULP denormals and the residue cycled with period 3.
        for (int n : {23, 106, 107}) {
            Vec x(n, 0.0);
            for (int i = 3; i < n; i += 7) x[i] = (i % 2 ? 1 : -1) * (1 + i % 3) * kDenormal;
            x[n / 3] = x[n / 2] = kNaN;
            c.push_back({"denormals and NaNs, n " + std::to_string(n), "emdc", {E(), R(x)}, n, 0});
            c.push_back({"the same with NB_IMFS 500", "emdc", {E(), R(x), E(), S(500)}, n, 500});
        }
    }
    for (int n : {135, 383, 639}) {
        // NaNs first, then zeros and two denormals, on instants a little
        // longer than 1 apart.
        Vec t, x(n, 0.0);
        for (int i = 0; i < n; ++i) t.push_back(1.0000001 * i);
        for (int i = 0; i < 14; ++i) x[i] = kNaN;
        x[n / 2] = kDenormal;
        x[n / 2 + 5] = -2 * kDenormal;
        c.push_back({"NaN head, n " + std::to_string(n), "emdc_fix", {R(t), R(x)}, n, 0});
        c.push_back({"NaN head, default T, n " + std::to_string(n), "emdc_fix", {E(), R(x)}, n, 0});
    }
    {
        // Constant huge real part, one tiny imaginary sample.
        Vec re(23, -2147483649.0), im(23, 0.0);
        im[11] = 6.7e-67;
        c.push_back({"huge constant real part", "cemdc2", {E(), C(re, im)}, 23, 0});
        c.push_back({"the same with NB_IMFS 1004", "cemdc2", {E(), C(re, im), E(), S(1004)}, 23, 1004});
        Vec re0(23, 0.0), im2(23, 4294967296.0);
        for (int i = 0; i < 23; i += 2) re0[i] = -0.0;
        c.push_back({"signed zeros and 2^32", "cemdc2", {E(), C(re0, im2)}, 23, 0});
    }
    {
        // Alternating plateaus of ten equal samples, and a lone 1 before zeros.
        Vec x(20000);
        for (int i = 0; i < 20000; ++i) x[i] = (i / 10) % 2;
        c.push_back({"plateaus of ten", "emdc_fix", {E(), R(x)}, 20000, 0});
        Vec spike(4000, 0.0);
        spike[0] = 1;
        c.push_back({"a 1 then zeros", "emdc_fix", {E(), R(spike)}, 4000, 0});
    }
    for (Case &tail : silent_tail_cases()) c.push_back(tail);
    {
        // Complex signals sifted 3000 times per IMF.
        for (int n : {64, 66, 74}) {
            Vec re, im;
            for (int i = 0; i < n; ++i) {
                re.push_back(std::round(3 * std::sin(0.7 * i)));
                im.push_back(std::round(2 * std::cos(1.9 * i)));
            }
            c.push_back({"cemdc_fix 3000, n " + std::to_string(n), "cemdc_fix", {E(), C(re, im), S(3000)}, n, 0});
            c.push_back({"cemdc2_fix 3000, n " + std::to_string(n), "cemdc2_fix", {E(), C(re, im), S(3000)}, n, 0});
        }
    }
    return c;
}

TEST(Endings, EveryRunEndsWithinTheBound) {
    for (const Case &c : cases()) {
        emdh::Host host(emd_c_);
        push(c.args);
        const emdh::Outcome out = host.run(c.command, 2);
        ASSERT_TRUE(out.clean()) << c.name << ": " << out.error();
        ASSERT_EQ(out.outputs.size(), 2u) << c.name;
        EXPECT_LE(out.outputs[0].rows, emd_rows_bound(static_cast<std::size_t>(c.n), c.nb_imfs)) << c.name;
        EXPECT_EQ(out.outputs[0].cols, c.n) << c.name;
    }
}

// A silent tail once gave dozens of rows whose energies added up to tens
// or thousands of times the signal's (every silent sample was listed as a
// minimum and a maximum): now a handful of rows that add up to the signal,
// none with more energy than it has.
TEST(Endings, ASilentTailGivesAHandfulOfSoundRows) {
    Vec x, im;
    silent_tail(x, im);
    double signal = 0;
    for (std::size_t i = 0; i < x.size(); ++i) signal += x[i] * x[i];
    const double complex_signal = signal + [&] {
        double e = 0;
        for (double v : im) e += v * v;
        return e;
    }();
    for (const Case &c : silent_tail_cases()) {
        emdh::Host host(emd_c_);
        push(c.args);
        const emdh::Outcome out = host.run(c.command, 2);
        ASSERT_TRUE(out.clean()) << c.name << ": " << out.error();
        const emdh::Matrix &rows = out.outputs[0];
        const bool complex = rows.complex;
        EXPECT_GE(rows.rows, 3) << c.name;
        EXPECT_LE(rows.rows, 8) << c.name;
        double total = 0;
        for (int r = 0; r < rows.rows; ++r) {
            double e = 0;
            for (int i = 0; i < rows.cols; ++i)
                e += rows.at(r, i) * rows.at(r, i) + (complex ? rows.imag_at(r, i) * rows.imag_at(r, i) : 0.0);
            EXPECT_LE(e, complex ? complex_signal : signal) << c.name << " row " << r;
            total += e;
        }
        EXPECT_LE(total, 2 * (complex ? complex_signal : signal)) << c.name;
        for (int i = 0; i < rows.cols; ++i) {
            double re = 0, imag = 0;
            for (int r = 0; r < rows.rows; ++r) {
                re += rows.at(r, i);
                if (complex) imag += rows.imag_at(r, i);
            }
            ASSERT_NEAR(re, x[i], 1e-12) << c.name << " sample " << i;
            if (complex) ASSERT_NEAR(imag, im[i], 1e-12) << c.name << " sample " << i;
        }
    }
}

}  // namespace
